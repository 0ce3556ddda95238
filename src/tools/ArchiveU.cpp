/*
 * A fixed-size dialog with two date fields. On each showing it takes its caption and first label
 * from the current mode and fills the fields with the last complete fiscal year. OK reads both
 * fields in order through ReadArchiveDate and stops at the first that is not a date; otherwise it
 * hides the dialog, runs ArchiveRecords on the range and accepts. The mode is a flag set before
 * showing, and mode() turns it into one of the two shared ArchiveModeRow constants, so archive and
 * de-archive go through the same steps.
 */
#include "tools/ArchiveU.h"

#include "data/Tables.h"
#include "tools/Archive.h"
#include "ui/AppState.h"
#include "ui/MaskEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plr {

namespace {

constexpr QSize kClientSize{318, 186};

} // namespace

TArchive::TArchive(const Context& context, QWidget* parent)
    : ToolForm(context, "TArchive", kHelpContext, parent) {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Through:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    MaskEdit1 = dateField("MaskEdit1");
    MaskEdit2 = dateField("MaskEdit2");
    Label1->setBuddy(MaskEdit1);
    label2->setBuddy(MaskEdit2);
    BtnOK = button("BtnOK", QStringLiteral("&OK"));
    BtnCancel = button("BtnCancel", QStringLiteral("&Cancel"));
    BitBtn1 = helpButton();
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TArchive::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TArchive::BtnCancelClick);

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(24);
    fields->addWidget(Label1, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(MaskEdit1, 0, 1, Qt::AlignLeft);
    fields->addWidget(label2, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(MaskEdit2, 1, 1, Qt::AlignLeft);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addSpacing(24);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    auto* help = new QHBoxLayout;
    help->addStretch();
    help->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 20, 12, 8);
    layout->addLayout(fields);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addLayout(help);
    fixSize(kClientSize);
    tabOrder({MaskEdit1, MaskEdit2, BtnOK, BtnCancel, BitBtn1});
}

void TArchive::setArchiveMode(bool archive) {
    archiveMode_ = archive;
}

const ArchiveModeRow& TArchive::mode() const {
    return archiveMode_ ? ArchiveMode : DeArchiveMode;
}

// The base handler runs first. FormShow then refills the title, label and dates at every showing,
// so a mode changed since the last showing takes effect and earlier entries are replaced by the
// defaults.
void TArchive::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TArchive::FormShow() {
    handle([this] {
        // The string_view text is copied by its length, because its data need not end in a null.
        setWindowTitle(QString::fromLatin1(mode().caption.data(),
                                           static_cast<qsizetype>(mode().caption.size())));
        Label1->setText(QString::fromLatin1(mode().fromLabel.data(),
                                            static_cast<qsizetype>(mode().fromLabel.size())));
        setDateMasks();
        const DateRange range = DefaultArchiveRange(Now(), db_.SetupBuf);
        showDate(*MaskEdit1, range.from);
        showDate(*MaskEdit2, range.through);
        MaskEdit1->setFocus(Qt::TabFocusReason);
    });
}

void TArchive::BtnOKClick() {
    handle([this] {
        DateRange range;
        // The from field is read first, then through. A field that fails has already had its
        // message shown by ReadArchiveDate; it gets the focus and the dialog stays open with
        // nothing written.
        for (auto [field, date] :
             {std::pair{MaskEdit1, &range.from}, {MaskEdit2, &range.through}}) {
            const std::optional<DateTime> read =
                ReadArchiveDate(maskText(*field), state_.locale, messages_);
            if (!read) {
                field->setFocus(Qt::TabFocusReason);
                return;
            }
            *date = *read;
        }
        // The dialog is hidden before the walk, which shows its own progress box. The counts
        // ArchiveRecords returns are not used here.
        hide();
        ArchiveRecords(db_, mode(), range, progress_);
        accept();
    });
}

void TArchive::BtnCancelClick() {
    reject();
}

} // namespace plr
