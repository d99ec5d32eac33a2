/*
 * Builds the General page and links each control to the session. Flags and texts are bound
 * directly, while the combos and export radios store their index or button id as a number. The
 * on-demand key edits are filtered by KeepKeys before the session sees them, and leaving an edit
 * trims it. ShowSettings fills everything under a loading guard, maps the stored compression tag
 * back to a combo item, and then sets the trim and tool enabled states.
 */
#include "TConfigGeneralPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "SettingsTexts.h"
#include "TLiveSettings.h"

namespace T = SettingsTexts;
using L = TLiveSettings;

TConfigGeneralPage::TConfigGeneralPage(TConfigSession& session, QWidget* parent)
    : TConfigPage(session, "tsGeneral", parent) {
    Build();
    BindFlag(cbxStartup, &L::cbxStartup);
    BindFlag(cbxPostByDate, &L::cbxPostByDate);
    BindFlag(cbxSaveCallerName, &L::cbxSaveCallerName);
    BindText(edtTrimDigits, &L::edtTrimDigits);
    BindText(edtToolCaption, &L::edtToolCaption);
    BindText(edtToolComline, &L::edtToolComline);
    // Stores the item index: Incoming 0, Outgoing 1, All 2, SMDR 3. Index -1 is skipped.
    connect(cbxRecordCalls, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!Loading() && i >= 0) session_.SetNumber(&L::cbxRecordCalls, i);
    });
    // idToggled also fires for the button losing its check, so only the newly checked button's id
    // (0 to 3) is stored.
    connect(rdExportFormatItems, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!Loading() && on) session_.SetNumber(&L::rdExportFormat, id);
    });
    connect(cbxCompression, &QComboBox::currentIndexChanged, this, [this] {
        if (!Loading()) cbxCompressionChange();
    });
    // Not gated by Loading, so loaded key text is filtered too; the session write inside the
    // handler checks Loading itself.
    connect(edtStart, &QLineEdit::textChanged, this, [this] { edtStartChange(); });
    connect(edtStop, &QLineEdit::textChanged, this, [this] { edtStopChange(); });
    // Trimming calls setText, whose textChanged passes the trimmed text through edtStartChange to
    // the session.
    connect(edtStart, &QLineEdit::editingFinished, this, &TConfigGeneralPage::edtStartExit);
    connect(edtStop, &QLineEdit::editingFinished, this, &TConfigGeneralPage::edtStopExit);
    connect(cbxTrimDigits, &QCheckBox::toggled, this, [this] {
        if (!Loading()) cbxTrimDigitsClick();
    });
    connect(cbExtTool, &QCheckBox::toggled, this, [this] {
        if (!Loading()) cbExtToolClick();
    });
    connect(sbExeTool, &QToolButton::clicked, this, &TConfigGeneralPage::sbExeToolClick);
}

void TConfigGeneralPage::Build() {
    cbxCompression = Named(new QComboBox(this), "cbxCompression");
    // The item index goes to SetCompressionItem, and ShowSettings maps the stored tag back through
    // ItemOfCompressionTag, so this order matters to both.
    cbxCompression->addItems({"a-Law", "u-Law", "IMA ADPCM", "GSM", "MP3"});
    cbxRecordCalls = Named(new QComboBox(this), "cbxRecordCalls");
    cbxRecordCalls->addItems({"Incoming", "Outgoing", "All", "SMDR"});
    edtStart = Named(new QLineEdit(this), "edtStart");
    edtStop = Named(new QLineEdit(this), "edtStop");
    cbxStartup = Named(new QCheckBox(T::kLoadAtStartup, this), "cbxStartup");
    cbxPostByDate = Named(new QCheckBox(T::kCreateNodesPerDate, this), "cbxPostByDate");
    cbxSaveCallerName = Named(new QCheckBox(T::kSaveCallerName, this), "cbxSaveCallerName");
    cbxTrimDigits = Named(new QCheckBox(T::kTrimLeadingDigits, this), "cbxTrimDigits");
    edtTrimDigits = Named(new QLineEdit(this), "edtTrimDigits");
    rdExportFormat = Named(new QGroupBox(T::kExportDataFormat, this), "rdExportFormat");
    rdExportFormatItems = new QButtonGroup(this);
    auto* ef = new QVBoxLayout(rdExportFormat);
    const char* formats[] = {"Tab delimited", "Comma delimmited", "Semicolon delimited", "XML"};
    // Button ids 0 to 3 follow this order and are the stored rdExportFormat value.
    for (int i = 0; i < 4; ++i) {
        auto* rb = new QRadioButton(formats[i], rdExportFormat);
        rdExportFormatItems->addButton(rb, i);
        ef->addWidget(rb);
    }
    cbExtTool = Named(new QCheckBox("External tool", this), "cbExtTool");
    edtToolCaption = Named(new QLineEdit(this), "edtToolCaption");
    edtToolComline = Named(new QLineEdit(this), "edtToolComline");
    stxExe = Named(new QLabel(this), "stxExe");
    stxExe->setFrameShape(QFrame::StyledPanel);
    stxExe->setMinimumWidth(160);
    sbExeTool = Named(new QToolButton(this), "sbExeTool");
    sbExeTool->setText("...");

    auto* form = new QFormLayout;
    form->addRow("Compression", cbxCompression);
    form->addRow("Record calls", cbxRecordCalls);
    auto* keys = new QGroupBox("On demand keys", this);
    auto* kf = new QFormLayout(keys);
    kf->addRow("Start", edtStart);
    kf->addRow("Stop", edtStop);
    auto* tool = new QGroupBox(this);
    auto* tf = new QFormLayout(tool);
    tf->addRow(cbExtTool);
    tf->addRow("Caption", edtToolCaption);
    tf->addRow("Command line", edtToolComline);
    auto* exe = new QHBoxLayout;
    exe->addWidget(stxExe, 1);
    exe->addWidget(sbExeTool);
    tf->addRow("Program", exe);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(keys);
    left->addWidget(cbxStartup);
    left->addWidget(cbxPostByDate);
    left->addWidget(cbxSaveCallerName);
    auto* trim = new QHBoxLayout;
    trim->addWidget(cbxTrimDigits);
    trim->addWidget(edtTrimDigits);
    left->addLayout(trim);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(rdExportFormat);
    right->addWidget(tool);
    right->addStretch();
    auto* l = new QHBoxLayout(this);
    l->addLayout(left);
    l->addLayout(right);
}

void TConfigGeneralPage::ShowSettings() {
    const TLiveSettings& s = session_.Settings();
    {
        const TLoading loading(*this);
        const int tagItem = TLiveSettings::ItemOfCompressionTag(s.CompressionTag);
        // An unknown tag gives a negative item and leaves the combo where it was.
        if (tagItem >= 0) cbxCompression->setCurrentIndex(tagItem);
        cbxRecordCalls->setCurrentIndex(s.cbxRecordCalls);
        edtStart->setText(s.edtStart);
        edtStop->setText(s.edtStop);
        cbxStartup->setChecked(s.cbxStartup);
        cbxPostByDate->setChecked(s.cbxPostByDate);
        cbxSaveCallerName->setChecked(s.cbxSaveCallerName);
        cbxTrimDigits->setChecked(s.cbxTrimDigits);
        edtTrimDigits->setText(s.edtTrimDigits);
        // An id with no button returns null, leaving the current check as it was.
        if (QAbstractButton* b = rdExportFormatItems->button(s.rdExportFormat)) b->setChecked(true);
        cbExtTool->setChecked(s.cbExtTool);
        edtToolCaption->setText(s.edtToolCaption);
        edtToolComline->setText(s.edtToolComline);
        stxExe->setText(session_.ExecutableName());
    }
    // Only the enabled state is set here. cbxTrimDigitsClick is not called, so it cannot clear the
    // loaded digits.
    edtTrimDigits->setEnabled(session_.TrimDigitsEnabled());
    // Stores the tool flag and enables the tool fields after loading.
    cbExtToolClick();
}

void TConfigGeneralPage::cbxCompressionChange() {
    session_.SetCompressionItem(cbxCompression->currentIndex());
}

// Returns true when FilterKeys keeps the text unchanged. Otherwise it rewrites the edit and
// returns false. The rewrite emits textChanged again, and that inner call, now unchanged, stores
// the filtered text, so the outer call must not store it a second time.
bool TConfigGeneralPage::KeepKeys(QLineEdit* e) {
    const QString kept = TConfigSession::FilterKeys(e->text());
    if (kept == e->text()) return true;
    const int cursor = e->cursorPosition();
    // The cursor moves left by the number of removed characters, floored at 0. For example, a
    // five-character text cut to three with the cursor at 5 gives 3, and with the cursor at 1
    // gives 0.
    const int removed = static_cast<int>(e->text().size() - kept.size());
    e->setText(kept);
    e->setCursorPosition(std::max(0, cursor - removed));
    return false;
}

void TConfigGeneralPage::edtStartChange() {
    if (KeepKeys(edtStart) && !Loading()) session_.SetStartKey(edtStart->text());
}

void TConfigGeneralPage::edtStopChange() {
    if (KeepKeys(edtStop) && !Loading()) session_.SetStopKey(edtStop->text());
}

void TConfigGeneralPage::edtStartExit() {
    edtStart->setText(edtStart->text().trimmed());
}
void TConfigGeneralPage::edtStopExit() {
    edtStop->setText(edtStop->text().trimmed());
}

void TConfigGeneralPage::cbxTrimDigitsClick() {
    session_.SetTrimDigits(cbxTrimDigits->isChecked());
    // Unchecking also empties the digits, so no stale digits stay stored while trimming is off.
    if (!session_.TrimDigitsEnabled()) edtTrimDigits->clear();
    edtTrimDigits->setEnabled(session_.TrimDigitsEnabled());
}

void TConfigGeneralPage::cbExtToolClick() {
    session_.SetExternalTool(cbExtTool->isChecked());
    const bool on = session_.ToolFieldsEnabled();
    // The caption, command line, program label and its button are all enabled by the session's
    // answer.
    for (QWidget* w : {static_cast<QWidget*>(edtToolCaption), static_cast<QWidget*>(edtToolComline),
                       static_cast<QWidget*>(stxExe), static_cast<QWidget*>(sbExeTool)})
        w->setEnabled(on);
}

void TConfigGeneralPage::sbExeToolClick() {
    // PickExecutable is an optional callback; the label then shows the name the session kept.
    if (!PickExecutable) return;
    session_.ChooseExecutable(PickExecutable(session_.ExecutableStart()));
    stxExe->setText(session_.ExecutableName());
}
