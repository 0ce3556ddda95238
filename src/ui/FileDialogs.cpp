/*
 * Shows the desktop's own file dialogs, and returns nothing for a cancelled dialog.
 */
#include "ui/FileDialogs.h"

#include <QFileDialog>

namespace plr {

std::optional<QString> DesktopFileDialogs::openFile(QWidget* parent, const QString& initial,
                                                    const QString& filter) {
    // An empty name is what the static dialog returns on Cancel.
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), initial, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> DesktopFileDialogs::saveFile(QWidget* parent, const QString& caption,
                                                    const QString& initial, const QString& filter,
                                                    const QString& suffix) {
    QFileDialog dialog(parent, caption, initial, filter);
    // The name lets tests find the dialog among the top-level widgets.
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    // A save dialog asks before an existing file is chosen; AnyFile lets a name that does not
    // exist yet be typed.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace plr
