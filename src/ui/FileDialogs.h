// The desktop's file dialogs, as the windows ask them: tests put a script of answers in
// their place.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace plr {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // The file to read, or nothing when the user cancelled. initial is the file the dialog
    // starts on; filter as QFileDialog takes it ("Lumbo Payment File (pmt.dbf)").
    virtual std::optional<QString> openFile(QWidget* parent, const QString& initial,
                                            const QString& filter) = 0;
    // The file to write, or nothing when the user cancelled. A name typed without an
    // extension gets suffix; an existing file is chosen only after the user agreed to
    // replace it.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& caption,
                                            const QString& initial, const QString& filter,
                                            const QString& suffix) = 0;
};

class DesktopFileDialogs final : public FileDialogs {
  public:
    std::optional<QString> openFile(QWidget* parent, const QString& initial,
                                    const QString& filter) override;
    // The save dialog is "SaveDialog1".
    std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& initial,
                                    const QString& filter, const QString& suffix) override;
};

} // namespace plr
