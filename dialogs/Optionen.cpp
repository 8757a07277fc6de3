/*
 * Builds the options dialog: a tab widget with settings and input pages and an output page that
 * holds four nested tabs. The Build steps create the controls, NameControls names them, SetTexts
 * gives them their texts and CopyValuesIn loads ProgramState into them. ButtonOKClick copies the
 * controls back, much of it through the shared SettingControls list and the rest through paired
 * Show and Take methods for paper, picture position, title, encryption and permissions. A printer
 * test sets a busy state that blocks OK, Cancel, closing and a second test until it ends.
 * ShowOptions runs the dialog modally and returns whether it was accepted.
 */
#include "dialogs/Optionen.h"

#include "core/DesktopOpen.h"
#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/PaperTable.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "dialogs/ElFormCaption.h"
#include "dialogs/HtmlButton.h"
#include "dialogs/HtmlCheckBox.h"
#include "dialogs/PasswordEdit.h"
#include "dialogs/PasswordRules.h"
#include "dialogs/SettingControls.h"
#include "engine/PrinterSetup.h"
#include "ghostscript/UGhostscript.h"
#include "support/SupportInfo.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

#include <cmath>
#include <utility>

namespace {

// Shown only as blue underlined text inside the Ghostscript tooltip, not as a clickable link.
const char* const kGhostscriptDownload = "https://ghostscript.com/releases/gsdnld.html";
// The largest custom size typed in inches or centimetres; a size in points
// may go up to the same 499 inches, so that every named paper (up to 4008
// points) fits into the edits.
constexpr double kMaxPaperSize = 499;
// 499 times 72 gives 35928 points.
constexpr double kMaxPaperSizePoints = 499 * 72;

// A size edit that keeps four decimals but shows one: "29.7", and 8.27
// typed or stored survives unchanged although it reads "8.3".
class PaperSizeSpinBox : public QDoubleSpinBox {
public:
    // The range starts at 0 to kMaxPaperSize; UpdatePaperLimits and ShowPaper later raise the
    // maximum for points or for a larger stored value.
    explicit PaperSizeSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
    {
        setDecimals(4);
        setRange(0, kMaxPaperSize);
        setSingleStep(0.1);
    }
    // The widget's locale decides the decimal sign, so with a German locale 29.7 reads "29,7".
    QString textFromValue(double value) const override { return locale().toString(value, 'f', 1); }
    // The text shown for the current value reads back as that value, not as
    // its rounded form: looking at 8.27 as "8.3" does not change it.
    double valueFromText(const QString& text) const override
    {
        // Any other text, such as a newly typed "8.27", is parsed normally and keeps its four
        // decimals.
        if (text == textFromValue(value()))
            return value();
        return QDoubleSpinBox::valueFromText(text);
    }
};

// The html tags make a tooltip show the text as rich text, so tags such as b and br inside it take
// effect.
QString Html(const QString& text) { return QStringLiteral("<html>") + text + QStringLiteral("</html>"); }

// Rounds to the nearest integer, halves to the even neighbour (299.5 and
// 300.5 both give 300), whatever rounding mode the process runs in.
int RoundHalfEven(double value)
{
    // Works on the floor and the remainder. 2.4 gives 2 and 2.6 gives 3, while -2.5 has floor -3
    // and remainder 0.5, and since -3 is odd the result is -2.
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5)
        return int(floor);
    if (diff > 0.5)
        return int(floor) + 1;
    return (int64_t(floor) % 2 == 0) ? int(floor) : int(floor) + 1;
}

// A new control with its name, for tools (and tests) that find controls by
// name.
template <class Control, class... Args> Control* Named(const char* name, Args&&... args)
{
    // The arguments go to the control's constructor, e.g. a parent widget or Qt::Horizontal for a
    // slider.
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(QLatin1String(name));
    return control;
}

// A new group box (in box) and its layout.
template <class Layout> Layout* InGroup(QGroupBox*& box, const QString& title = QString())
{
    // The box has no parent until the caller adds it to a layout; the returned layout belongs to
    // the box.
    box = new QGroupBox(title);
    return new Layout(box);
}

// A group box of radio buttons, one a text, numbered from 0 in turn; returns
// the box's layout for whatever else it holds.
QVBoxLayout* RadioGroup(QObject* owner, QGroupBox*& box, QButtonGroup*& buttons, const QStringList& texts,
                        const QString& title = QString())
{
    // Button ids equal the position of the text in the list. These ids are what CheckRadio and
    // checkedId work with, e.g. in the TIFF extension group id 0 is TIFF and id 1 is TIF.
    auto* layout = InGroup<QVBoxLayout>(box, title);
    buttons = new QButtonGroup(owner);
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new QRadioButton(texts.at(i));
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    return layout;
}

void CheckRadio(QButtonGroup* group, int id)
{
    // An id with no button, such as a stored value out of range, leaves the group as it was.
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

}  // namespace

QString TFormOption::HomepageUrl() { return QStringLiteral("https://www.kalvinora.org"); }

TFormOption::TFormOption(ProgramState& state, QWidget* owner) : QDialog(owner), m_state(state)
{
    setObjectName(QStringLiteral("FormOption"));
    // Not deleted on close, because ShowOptions keeps the form on the stack.
    setAttribute(Qt::WA_DeleteOnClose, false);
    new ElFormCaption(this);

    auto* main = new QVBoxLayout(this);
    PageControl1 = Named<QTabWidget>("PageControl1", this);
    main->addWidget(PageControl1);

    // The pages get their captions with the other texts.
    auto addPages = [](QTabWidget* pages, std::initializer_list<QWidget**> sheets) {
        for (QWidget** sheet : sheets) {
            *sheet = new QWidget;
            pages->addTab(*sheet, QString());
        }
    };
    addPages(PageControl1, {&TabSheetSettings, &TabSheetInput, &TabSheetOutput});

    auto* outputLayout = new QVBoxLayout(TabSheetOutput);
    PageControl2 = Named<QTabWidget>("PageControl2", TabSheetOutput);
    outputLayout->addWidget(PageControl2);
    addPages(PageControl2, {&TabSheetPDF, &TabSheetEncryption, &TabSheetGraphics, &TabSheetTIFF});

    // The Build steps only create and lay out controls. Texts and values come later in FormCreate,
    // after NameControls has named whatever Named did not.
    BuildSettingsPage();
    BuildInputPage();
    BuildPdfPage();
    BuildEncryptionPage();
    BuildGraphicsPage();
    BuildTiffPage();
    BuildBottomRow(main);

    NameControls();
    FormCreate();

    // Enter and Escape act on the whole form, whichever control has the focus.
    qApp->installEventFilter(this);
}

// The filter must leave the application before the form is destroyed, since qApp would otherwise
// keep calling it for every event.
TFormOption::~TFormOption() { qApp->removeEventFilter(this); }

void TFormOption::BuildSettingsPage()
{
    auto* layout = new QVBoxLayout(TabSheetSettings);

    LabelGhostscript = new QLabel;
    ComboBoxGhostscript = Named<QComboBox>("ComboBoxGhostscript");
    // With a buddy, the access key in the text SetTexts gives the label moves focus to the combo.
    LabelGhostscript->setBuddy(ComboBoxGhostscript);
    layout->addWidget(LabelGhostscript);
    layout->addWidget(ComboBoxGhostscript);

    LabelPrinter = new QLabel;
    ComboBoxPrinter = Named<QComboBox>("ComboBoxPrinter");
    LabelPrinter->setBuddy(ComboBoxPrinter);
    ButtonTest = Named<QPushButton>("ButtonTest");
    // Not auto-default, so it never becomes the default button in place of OK while it has the
    // focus.
    ButtonTest->setAutoDefault(false);
    layout->addWidget(LabelPrinter);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(ComboBoxPrinter, 1);
    printerRow->addWidget(ButtonTest);
    layout->addLayout(printerRow);
    connect(ButtonTest, &QPushButton::clicked, this, &TFormOption::ButtonTestClick);

    layout->addSpacing(8);
    CheckBoxPSDir = Named<HtmlCheckBox>("CheckBoxPSDir");
    layout->addWidget(CheckBoxPSDir);
    auto* folderRow = new QHBoxLayout;
    EditPSDir = Named<QLineEdit>("EditPSDir");
    ButtonPSDir = new QToolButton;
    ButtonPSDir->setText(QStringLiteral("..."));
    // The indent puts the folder row under the text of the check box above it.
    folderRow->addSpacing(20);
    folderRow->addWidget(EditPSDir, 1);
    folderRow->addWidget(ButtonPSDir);
    layout->addLayout(folderRow);
    // The toggle shows or hides the folder edit and its button; it does not clear the folder text.
    connect(CheckBoxPSDir, &QCheckBox::toggled, this, &TFormOption::CheckBoxPSDirClick);
    connect(ButtonPSDir, &QToolButton::clicked, this, &TFormOption::ButtonPSDirClick);

    CheckBoxDelPS = Named<HtmlCheckBox>("CheckBoxDelPS");
    CheckBoxRenamePS = Named<HtmlCheckBox>("CheckBoxRenamePS");
    layout->addWidget(CheckBoxDelPS);
    layout->addWidget(CheckBoxRenamePS);

    auto* protRow = new QHBoxLayout;
    CheckBoxCreateProt = Named<HtmlCheckBox>("CheckBoxCreateProt");
    ButtonProtocol = Named<QToolButton>("ButtonProtocol");
    ButtonProtocol->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    protRow->addWidget(CheckBoxCreateProt, 1);
    protRow->addWidget(ButtonProtocol);
    layout->addLayout(protRow);
    connect(ButtonProtocol, &QToolButton::clicked, this, &TFormOption::ButtonProtocolClick);

    // How long one Ghostscript or office job may take.
    auto* timeoutRow = new QHBoxLayout;
    LabelJobTimeout = new QLabel;
    SpinJobTimeout = Named<QSpinBox>("SpinJobTimeout");
    // 0 is allowed, and the label text set in SetTexts reads it as no limit.
    SpinJobTimeout->setRange(0, ProgramState::kMaxJobTimeout);
    LabelJobTimeout->setBuddy(SpinJobTimeout);
    timeoutRow->addWidget(LabelJobTimeout, 1);
    timeoutRow->addWidget(SpinJobTimeout);

    // How many files a run converts side by side.
    auto* jobsRow = new QHBoxLayout;
    LabelJobs = new QLabel;
    SpinJobs = Named<QSpinBox>("SpinJobs");
    // Here 0 is allowed as well, and the label text reads it as one job per processor core.
    SpinJobs->setRange(0, ProgramState::kMaxJobs);
    LabelJobs->setBuddy(SpinJobs);
    jobsRow->addWidget(LabelJobs, 1);
    jobsRow->addWidget(SpinJobs);
    layout->addLayout(timeoutRow);
    layout->addLayout(jobsRow);
    layout->addStretch(1);
}

void TFormOption::BuildInputPage()
{
    auto* layout = new QVBoxLayout(TabSheetInput);
    GroupBoxConvBmp = new QGroupBox;
    layout->addWidget(GroupBoxConvBmp);
    layout->addStretch(1);
    auto* conv = new QGridLayout(GroupBoxConvBmp);

    // Three orientation buttons, ids 0 to 2, captioned in SetTexts as automatic, portrait and
    // landscape, and loaded and stored under GrOrientation.
    RadioGroup(this, RadioGroupPaperBmp, PaperBmpButtons, QStringList(3, QString()));
    conv->addWidget(RadioGroupPaperBmp, 0, 0);

    GroupBoxPlaceBmp = new QGroupBox;
    PositionButtons = new QButtonGroup(this);
    PositionButtons->setExclusive(true);
    auto* grid = new QGridLayout(GroupBoxPlaceBmp);
    // Indexed as [column][row]: x runs left, centre, right and y runs top, centre, bottom.
    QToolButton** buttons[3][3] = {{&PosLT, &PosLC, &PosLB}, {&PosCT, &PosCC, &PosCB}, {&PosRT, &PosRC, &PosRB}};
    // The pressed button shows the picture's place as a dark square.
    QPixmap placed(14, 14);
    placed.fill(palette().color(QPalette::WindowText));
    QPixmap empty(14, 14);
    empty.fill(Qt::transparent);
    QIcon placeIcon;
    placeIcon.addPixmap(empty, QIcon::Normal, QIcon::Off);
    // The off state shows an empty square and the on state a filled one, so only the checked
    // button shows the mark.
    placeIcon.addPixmap(placed, QIcon::Normal, QIcon::On);
    const char* columns = "LCR";
    const char* rows = "TCB";
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            auto* b = new QToolButton;
            b->setCheckable(true);
            b->setAutoRaise(false);
            b->setFixedSize(28, 28);
            b->setIcon(placeIcon);
            b->setObjectName(QStringLiteral("Pos") + QLatin1Char(columns[x]) + QLatin1Char(rows[y]));
            // The id is x * 3 + y, e.g. right column and bottom row give 2 * 3 + 2 = 8, named
            // PosRB. ShowPicturePosition and TakePicturePosition use the same formula.
            PositionButtons->addButton(b, x * 3 + y);
            grid->addWidget(b, y, x);
            *buttons[x][y] = b;
        }
    }
    conv->addWidget(GroupBoxPlaceBmp, 0, 1);

    auto* margins = InGroup<QFormLayout>(GroupBoxPapersett);
    // The row order left, right, top, bottom must match the row indices at which SetTexts sets the
    // margin labels.
    for (QSpinBox** spin : {&SpinBorderLeft, &SpinBorderRight, &SpinBorderTop, &SpinBorderBottom}) {
        *spin = new QSpinBox;
        (*spin)->setRange(0, 999);
        (*spin)->setSuffix(QStringLiteral(" mm"));
        // The labels get their texts in SetTexts; each spin box is read and written through
        // SettingControls.
        margins->addRow(new QLabel, *spin);
    }
    conv->addWidget(GroupBoxPapersett, 0, 2);
}

void TFormOption::BuildPdfPage()
{
    auto* layout = new QGridLayout(TabSheetPDF);

    // Id 0 keeps the image resolution unchanged, and ids 1 to 4 are the four dpi values in rising
    // order.
    RadioGroup(this, RadioGroupGrafQual, GrafQualButtons,
               {QString(), QStringLiteral("96 dpi"), QStringLiteral("120 dpi"), QStringLiteral("300 dpi"),
                QStringLiteral("600 dpi")});
    layout->addWidget(RadioGroupGrafQual, 0, 0);

    // Ids 0 to 2 are the three PDF levels, in rising order.
    RadioGroup(this, RadioGroupAcrobat, AcrobatButtons,
               {QStringLiteral("Acrobat 3"), QStringLiteral("Acrobat 4"), QStringLiteral("Acrobat 5")})
        ->addStretch(1);
    layout->addWidget(RadioGroupAcrobat, 1, 0);

    auto* title = InGroup<QGridLayout>(GroupBoxDocTitle);
    RadioNoTitleChange = new QRadioButton;
    RadioTitleFileName = new QRadioButton;
    RadioTitleFix = new QRadioButton;
    // Ids 0 to 2 follow the TitleMode values 0, 1 and 2 used by ShowTitleMode and ButtonOKClick.
    auto* titleGroup = new QButtonGroup(this);
    titleGroup->addButton(RadioNoTitleChange, 0);
    titleGroup->addButton(RadioTitleFileName, 1);
    titleGroup->addButton(RadioTitleFix, 2);
    EditTitlePrefix = new QLineEdit;
    EditTitleSuffix = new QLineEdit;
    EditTitleFix = Named<QLineEdit>("EditTitleFix");
    // The fixed-title radio button carries the edit's name as its accessible name.
    RadioTitleFix->setAccessibleName(QStringLiteral("EditTitleFix"));
    title->addWidget(RadioNoTitleChange, 0, 0, 1, 3);
    title->addWidget(RadioTitleFileName, 1, 0, 1, 3);
    auto* prefixLabel = Named<QLabel>("LabelTitlePrefix");
    auto* suffixLabel = Named<QLabel>("LabelTitleSuffix");
    title->addWidget(prefixLabel, 2, 1);
    title->addWidget(EditTitlePrefix, 2, 2);
    title->addWidget(suffixLabel, 3, 1);
    title->addWidget(EditTitleSuffix, 3, 2);
    title->addWidget(RadioTitleFix, 4, 0);
    title->addWidget(EditTitleFix, 4, 1, 1, 2);
    title->setColumnMinimumWidth(0, 20);
    // These filters deliver the edits' FocusIn events, which eventFilter uses to check the title
    // radio button belonging to the edit.
    EditTitlePrefix->installEventFilter(this);
    EditTitleSuffix->installEventFilter(this);
    EditTitleFix->installEventFilter(this);
    // A click on the fixed-title radio button moves focus into its edit, but only while the dialog
    // is shown.
    connect(RadioTitleFix, &QRadioButton::clicked, this, [this] {
        if (isVisible())
            EditTitleFix->setFocus(Qt::OtherFocusReason);
    });
    layout->addWidget(GroupBoxDocTitle, 0, 1);

    auto* paper = InGroup<QGridLayout>(GroupBoxPaper);
    ComboBoxPaper = Named<QComboBox>("ComboBoxPaper");
    ComboBoxPaper->setMaxVisibleItems(20);
    ComboBoxMeasure = Named<QComboBox>("ComboBoxMeasure");
    // The size edits are created with the dialog as parent and then move into the paper group's
    // layout.
    EditPaperW = Named<PaperSizeSpinBox>("EditPaperW", this);
    EditPaperH = Named<PaperSizeSpinBox>("EditPaperH", this);
    auto* widthLabel = Named<QLabel>("LabelPaperWidth");
    auto* heightLabel = Named<QLabel>("LabelPaperHeight");
    widthLabel->setBuddy(EditPaperW);
    heightLabel->setBuddy(EditPaperH);
    paper->addWidget(ComboBoxPaper, 0, 0);
    paper->addWidget(ComboBoxMeasure, 0, 1);
    paper->addWidget(widthLabel, 1, 0);
    paper->addWidget(EditPaperW, 1, 1);
    paper->addWidget(heightLabel, 2, 0);
    paper->addWidget(EditPaperH, 2, 1);
    // Both handlers run only for user changes once filling and loading are done; FillPaperLists
    // and ShowPaper block their signals.
    connect(ComboBoxPaper, &QComboBox::currentIndexChanged, this, &TFormOption::ComboBoxPaperChange);
    connect(ComboBoxMeasure, &QComboBox::currentIndexChanged, this, &TFormOption::ComboBoxMeasureChange);
    layout->addWidget(GroupBoxPaper, 1, 1);
    layout->setRowStretch(2, 1);
}

void TFormOption::BuildEncryptionPage()
{
    auto* layout = new QGridLayout(TabSheetEncryption);

    auto* enc = InGroup<QVBoxLayout>(GroupBoxEncryption);
    CheckBox40Bit = Named<HtmlCheckBox>("CheckBox40Bit");
    CheckBox128Bit = Named<HtmlCheckBox>("CheckBox128Bit");
    CheckBox256Bit = Named<HtmlCheckBox>("CheckBox256Bit");
    enc->addWidget(CheckBox40Bit);
    enc->addWidget(CheckBox128Bit);
    enc->addWidget(CheckBox256Bit);
    enc->addStretch(1);
    // The key lengths exclude each other; all may be off.
    for (HtmlCheckBox* box : {CheckBox40Bit, CheckBox128Bit, CheckBox256Bit}) {
        // Checking one box clears the other two, whose toggled(false) returns at once, so no loop
        // arises. Unchecking the checked box leaves all three off, which ButtonOKClick stores as
        // Bit 0.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (!on)
                return;
            for (HtmlCheckBox* other : {CheckBox40Bit, CheckBox128Bit, CheckBox256Bit}) {
                if (other != box)
                    other->setChecked(false);
            }
        });
    }
    layout->addWidget(GroupBoxEncryption, 0, 0);

    auto* pw = InGroup<QFormLayout>(GroupBoxPasswords);
    EditOpenPassword = Named<PasswordEdit>("EditOpenPassword");
    EditProtPassword = Named<PasswordEdit>("EditProtPassword");
    auto* openLabel = Named<QLabel>("LabelPswOpen");
    auto* protLabel = Named<QLabel>("LabelPswProt");
    openLabel->setBuddy(EditOpenPassword);
    protLabel->setBuddy(EditProtPassword);
    // Each label sits above its password edit, because the long captions would not fit beside it.
    pw->setRowWrapPolicy(QFormLayout::WrapAllRows);
    pw->addRow(openLabel, EditOpenPassword);
    pw->addRow(protLabel, EditProtPassword);
    layout->addWidget(GroupBoxPasswords, 0, 1);

    auto* perm = InGroup<QGridLayout>(GroupBoxPermissions);
    for (int row = 0; row < 3; ++row) {
        // Three rows, each made of a name edit (EditSetName1 to 3) and four check boxes named by
        // row and column, e.g. CheckBoxPerm23 for row 2, column 3.
        EditSetName[size_t(row)] = new QLineEdit;
        EditSetName[size_t(row)]->setObjectName(QStringLiteral("EditSetName%1").arg(row + 1));
        perm->addWidget(EditSetName[size_t(row)], row, 0);
        for (int col = 0; col < 4; ++col) {
            auto* box = new QCheckBox;
            box->setObjectName(QStringLiteral("CheckBoxPerm%1%2").arg(row + 1).arg(col + 1));
            CheckBoxPermission[size_t(row)][size_t(col)] = box;
            perm->addWidget(box, row, col + 1);
        }
    }
    layout->addWidget(GroupBoxPermissions, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);
}

void TFormOption::BuildGraphicsPage()
{
    auto* layout = new QGridLayout(TabSheetGraphics);

    auto* dpi = InGroup<QFormLayout>(GroupBoxDPI);
    SpinDPIx = Named<QSpinBox>("SpinDPIx");
    SpinDPIy = Named<QSpinBox>("SpinDPIy");
    for (QSpinBox* s : {SpinDPIx, SpinDPIy}) {
        // 1 to 600 dpi, starting at 72 until CopyValuesIn loads the stored values.
        s->setRange(1, 600);
        s->setValue(72);
    }
    dpi->addRow(QStringLiteral("x:"), SpinDPIx);
    dpi->addRow(QStringLiteral("y:"), SpinDPIy);
    layout->addWidget(GroupBoxDPI, 0, 0);

    auto* jpeg = InGroup<QGridLayout>(GroupBoxJPEG, QStringLiteral("JPEG"));
    RadioGray = new QRadioButton;
    RadioRGB = new QRadioButton(QStringLiteral("RGB"));
    auto* colourGroup = new QButtonGroup(this);
    // Gray is id 0 and RGB id 1; the stored JPEGRGB flag is read from RadioRGB alone.
    colourGroup->addButton(RadioGray, 0);
    colourGroup->addButton(RadioRGB, 1);
    jpeg->addWidget(RadioGray, 0, 0);
    jpeg->addWidget(RadioRGB, 0, 1);
    auto* qualityLabel = Named<QLabel>("LabelQuality");
    TrackBarJPEGQual = Named<QSlider>("TrackBarJPEGQual", Qt::Horizontal);
    TrackBarJPEGQual->setRange(0, 100);
    TrackBarJPEGQual->setTickInterval(10);
    TrackBarJPEGQual->setTickPosition(QSlider::TicksBelow);
    TrackBarJPEGQual->setPageStep(10);
    LabelJPEGQual = Named<QLabel>("LabelJPEGQual");
    // Wide enough for "100 %", so the label keeps its width while the slider moves.
    LabelJPEGQual->setMinimumWidth(LabelJPEGQual->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    jpeg->addWidget(qualityLabel, 1, 0);
    jpeg->addWidget(TrackBarJPEGQual, 1, 1);
    jpeg->addWidget(LabelJPEGQual, 1, 2);
    connect(TrackBarJPEGQual, &QSlider::valueChanged, this, &TFormOption::TrackBarJPEGQualChange);
    layout->addWidget(GroupBoxJPEG, 1, 0);

    // Five colour-depth buttons, ids 0 to 4, loaded and stored under BmpColor.
    RadioGroup(this, RadioGroupBmpColor, BmpColorButtons, QStringList(5, QString()), QStringLiteral("BMP / PCX / PNG"));
    layout->addWidget(RadioGroupBmpColor, 0, 1, 2, 1);
    layout->setRowStretch(2, 1);
}

void TFormOption::BuildTiffPage()
{
    auto* layout = new QGridLayout(TabSheetTIFF);

    auto* resRow = new QHBoxLayout;
    auto* resLabel = Named<QLabel>("LabelTIFFRes");
    SpinTIFFRes = Named<QDoubleSpinBox>("SpinTIFFRes");
    // One decimal is shown; ButtonOKClick rounds the value to a whole number for TIFFQual.
    SpinTIFFRes->setRange(1.0, 600.0);
    SpinTIFFRes->setDecimals(1);
    SpinTIFFRes->setSuffix(QStringLiteral(" dpi"));
    resLabel->setBuddy(SpinTIFFRes);
    resRow->addWidget(resLabel);
    resRow->addWidget(SpinTIFFRes);
    resRow->addStretch(1);
    layout->addLayout(resRow, 0, 0, 1, 2);

    RadioGroup(this, RadioGroupTFExt, TFExtButtons, {QStringLiteral("TIFF"), QStringLiteral("TIF")})->addStretch(1);
    layout->addWidget(RadioGroupTFExt, 1, 0);

    // Eight compression buttons, ids 0 to 7, loaded and stored under TiffFormat.
    RadioGroup(this, RadioGroupTFCompr, TFComprButtons, QStringList(8, QString()));
    layout->addWidget(RadioGroupTFCompr, 1, 1);
    layout->setRowStretch(2, 1);
}

void TFormOption::BuildBottomRow(QBoxLayout* main)
{
    auto* row = new QHBoxLayout;
    ButtonSupportInfo = Named<QToolButton>("ButtonSupportInfo");
    ButtonSupportInfo->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(ButtonSupportInfo, &QToolButton::clicked, this, &TFormOption::ButtonSupportInfoClick);

    LinkLabel = Named<QLabel>("LinkLabel");
    LinkLabel->setTextFormat(Qt::RichText);
    LinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LinkLabel->setOpenExternalLinks(false);
    // Links are opened through OpenOnDesktop, not by the label itself.
    connect(LinkLabel, &QLabel::linkActivated, this, [](const QString& link) { OpenOnDesktop(link); });

    ButtonOK = Named<HtmlButton>("ButtonOK");
    // OK is the default button; Cancel is not auto-default, so focus on it does not take that role
    // away from OK.
    ButtonOK->setDefault(true);
    ButtonCancel = Named<QPushButton>("ButtonCancel");
    ButtonCancel->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormOption::ButtonOKClick);
    // Cancel goes through the overridden reject, which does nothing while the printer test runs.
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormOption::reject);

    row->addWidget(ButtonSupportInfo);
    row->addWidget(LinkLabel);
    row->addStretch(1);
    row->addWidget(ButtonOK);
    row->addWidget(ButtonCancel);
    main->addLayout(row);
}

void TFormOption::NameControls()
{
    const std::pair<QObject*, const char*> controls[] = {
        {TabSheetSettings, "TabSheetSettings"},
        {TabSheetInput, "TabSheetInput"},
        {TabSheetOutput, "TabSheetOutput"},
        {TabSheetPDF, "TabSheetPDF"},
        {TabSheetEncryption, "TabSheetEncryption"},
        {TabSheetGraphics, "TabSheetGraphics"},
        {TabSheetTIFF, "TabSheetTIFF"},
        {LabelGhostscript, "LabelGhostscript"},
        {LabelPrinter, "LabelPrinter"},
        {LabelJobTimeout, "LabelJobTimeout"},
        {ButtonPSDir, "ButtonPSDir"},
        {GroupBoxConvBmp, "GroupBoxConvBmp"},
        {RadioGroupPaperBmp, "RadioGroupPaperBmp"},
        {PaperBmpButtons, "PaperBmpButtons"},
        {GroupBoxPlaceBmp, "GroupBoxPlaceBmp"},
        {PositionButtons, "PositionButtons"},
        {GroupBoxPapersett, "GroupBoxPapersett"},
        {SpinBorderLeft, "SpinBorderLeft"},
        {SpinBorderRight, "SpinBorderRight"},
        {SpinBorderTop, "SpinBorderTop"},
        {SpinBorderBottom, "SpinBorderBottom"},
        {RadioGroupGrafQual, "RadioGroupGrafQual"},
        {GrafQualButtons, "GrafQualButtons"},
        {RadioGroupAcrobat, "RadioGroupAcrobat"},
        {AcrobatButtons, "AcrobatButtons"},
        {GroupBoxDocTitle, "GroupBoxDocTitle"},
        {RadioNoTitleChange, "RadioNoTitleChange"},
        {RadioTitleFileName, "RadioTitleFileName"},
        {RadioTitleFix, "RadioTitleFix"},
        {EditTitlePrefix, "EditTitlePrefix"},
        {EditTitleSuffix, "EditTitleSuffix"},
        {GroupBoxPaper, "GroupBoxPaper"},
        {GroupBoxEncryption, "GroupBoxEncryption"},
        {GroupBoxPasswords, "GroupBoxPasswords"},
        {GroupBoxPermissions, "GroupBoxPermissions"},
        {GroupBoxDPI, "GroupBoxDPI"},
        {GroupBoxJPEG, "GroupBoxJPEG"},
        {RadioGray, "RadioGray"},
        {RadioRGB, "RadioRGB"},
        {RadioGroupBmpColor, "RadioGroupBmpColor"},
        {BmpColorButtons, "BmpColorButtons"},
        {RadioGroupTFExt, "RadioGroupTFExt"},
        {TFExtButtons, "TFExtButtons"},
        {RadioGroupTFCompr, "RadioGroupTFCompr"},
        {TFComprButtons, "TFComprButtons"},
    };
    // Only controls still without a name get one, so names given by Named or in the build loops
    // stay as they are.
    for (const auto& [control, name] : controls) {
        if (control->objectName().isEmpty())
            control->setObjectName(QLatin1String(name));
    }
}

void TFormOption::FormCreate()
{
    // The caption component stays only with a Unicode language file.
    AdjustFormCaption(this);
    // The lists must be filled before CopyValuesIn, because ShowPaper picks paper and unit entries
    // by index.
    FillPrinterList();
    FillPaperLists();
    SetTexts();
    FillGhostscriptList();
    // Values are loaded last, once the controls hold their entries and texts.
    CopyValuesIn();

    // Both page controls open on their first page.
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);

    // Only screens not at 96 DPI get the extra adjustments.
    if (GetScreenDPI() != 96)
        AdjustForScreenResolution();
}

void TFormOption::FillPrinterList()
{
    QStringList printers;
    GetPrinterlist(printers);
    ComboBoxPrinter->addItems(printers);
    // PrinterToOffer gives the index to show for the stored printer among the printers found.
    ComboBoxPrinter->setCurrentIndex(PrinterToOffer(printers, m_state.Printer));
}

void TFormOption::FillPaperLists()
{
    // Signals stay blocked so that adding entries does not run ComboBoxPaperChange or
    // ComboBoxMeasureChange before any values are loaded.
    const QSignalBlocker blockPaper(ComboBoxPaper);
    const QSignalBlocker blockMeasure(ComboBoxMeasure);
    // The units get indices 0 for inches, 1 for cm and 2 for points. The same index is stored as
    // PaperMeasure, passed to PaperWidth and PaperHeight, and compared with puPoints in
    // UpdatePaperLimits.
    ComboBoxMeasure->addItem(LangString("Option", "PaperMeasureIn", "Inches"));
    ComboBoxMeasure->addItem(LangString("Option", "PaperMeasureCM", "cm"));
    ComboBoxMeasure->addItem(LangString("Option", "PaperMeasurePn", "Punkte"));
    // Index 0 is the custom size and 1 is Ghostscript's own size, and every PaperTable entry
    // follows from 2, so entry i sits at index i + 2. ShowPaper, FillPaperSize and TakePaper all
    // rely on this offset.
    ComboBoxPaper->addItem(LangString("Option", "PaperUserDef", "benutzerdef."));
    ComboBoxPaper->addItem(LangString("Option", "PaperGS", "Ghostscript"));
    for (const PaperSize& paper : PaperTable)
        ComboBoxPaper->addItem(QString::fromLatin1(paper.name));
}

void TFormOption::FillGhostscriptList()
{
    const TGhostscriptPool* pool = m_state.GhostscriptPool.get();
    if (pool && pool->Count() > 0) {
        for (int i = 0; i < pool->Count(); ++i)
            ComboBoxGhostscript->addItem(pool->Item(i)->DisplayName());
        // Without a chosen installation the combo shows nothing selected.
        ComboBoxGhostscript->setCurrentIndex(m_state.ChosenGhostscript ? pool->IndexOf(m_state.ChosenGhostscript) : -1);
    } else {
        // With no installations there is a single entry that says so, and
        // TakePrinterAndGhostscript then ignores the combo.
        ComboBoxGhostscript->addItem(QStringLiteral("Ghostscript not found"));
        ComboBoxGhostscript->setCurrentIndex(0);
    }
}

void TFormOption::SetTexts()
{
    SetFormCaption(this, LangString("Option", "Caption", "Einstellungen"));
    PageControl1->setTabText(0, LangString("Option", "Tab1Caption", "Einstellungen"));
    PageControl1->setTabText(1, LangString("Option", "TabsheetInput", "Eingabe"));
    PageControl1->setTabText(2, LangString("Option", "TabsheetOutput", "Ausgabe"));
    PageControl2->setTabText(0, LangString("Option", "Tab3Caption", "PDF-Optionen"));
    PageControl2->setTabText(1, LangString("Option", "Tab4Caption", "PDF-Verschlüsselung"));
    PageControl2->setTabText(2, LangString("Option", "Tab2Caption", "Ausgabeoptionen"));
    PageControl2->setTabText(3, LangString("Option", "TFOption", "TIFF-Optionen"));

    // Settings page.
    LabelPrinter->setText(LangString("Option", "PSPrinterCap", "Postscript &Druckertreiber:"));
    const QString printerHint = Html(
        LangString("Option", "PrinterHint",
                   "Der Druckertreiber, mit dem Word-Dokumente und Grafiken in Postscript-Dateien gedruckt werden. "
                   "Er muss Postscript erzeugen; mit <b>Testen</b> können Sie das prüfen."));
    LabelPrinter->setToolTip(printerHint);
    ComboBoxPrinter->setToolTip(printerHint);
    LabelGhostscript->setText(LangString("Option", "GsCaption", "Installation Ghostscript"));
    // The download address goes into the tooltip as blue underlined text.
    const QString gsLink = QStringLiteral("<font color=\"blue\"><u>") + QString::fromLatin1(kGhostscriptDownload)
                           + QStringLiteral("</u></font>");
    const QString gsHint = Html(FillPlaceholders(
        LangString("Option", "GsHint",
                   "Die Ghostscript-Installation, mit der konvertiert wird.<br>Ghostscript erhalten Sie unter %s"),
        {gsLink}));
    LabelGhostscript->setToolTip(gsHint);
    ComboBoxGhostscript->setToolTip(gsHint);
    ButtonTest->setText(LangString("Option", "TestCaption", "&Testen"));
    ButtonTest->setToolTip(
        Html(LangString("Option", "TestHint",
                        "Es wird ein Test durchgeführt, ob der eingestellte Druckertreiber Postscript unterstützt.")));
    CheckBoxPSDir->SetHtmlCaption(
        LangString("Option", "PSDirectory", "Postscriptdateien in folgendes Verzeichnis ausgeben:"));
    CheckBoxCreateProt->SetHtmlCaption(LangString(
        "Option", "CreateProt", "Protokolldatei <b>protokoll.txt</b> erzeugen (wichtig bei Problemanalyse)"));
    LabelJobTimeout->setText(
        LangString("Option", "JobTimeout", "Eine Umwandlung nach so vielen Sekunden beenden (0 = nie):"));
    SpinJobTimeout->setSuffix(QStringLiteral(" s"));
    LabelJobs->setText(
        LangString("Option", "Jobs", "So viele Dateien gleichzeitig umwandeln (0 = eine je Prozessorkern):"));
    CheckBoxDelPS->SetHtmlCaption(LangString(
        "Option", "DelPSFiles", "erzeugte Postscriptdateien <B>nach </B>Durchführung der Konvertierung löschen"));
    CheckBoxRenamePS->SetHtmlCaption(LangString(
        "Option", "RenamePSFile", "bereits vorhandene und bearbeitete Postscriptdateien umbenennen (*.bak)"));
    ButtonProtocol->setToolTip(QStringLiteral("protokoll.txt"));

    // Input page.
    GroupBoxConvBmp->setTitle(LangString("Option", "CapConvBmp", "Umwandlung von Grafiken"));
    GroupBoxPlaceBmp->setTitle(LangString("Option", "PlaceBmp", "Platzierung"));
    RadioGroupPaperBmp->setTitle(LangString("Option", "PaperBmp", "Papierformat"));
    PaperBmpButtons->button(0)->setText(LangString("Option", "AutoDirBmp", "Automatisch"));
    PaperBmpButtons->button(1)->setText(LangString("Option", "PortraitBmp", "Hochkant"));
    PaperBmpButtons->button(2)->setText(LangString("Option", "LandscapeBmp", "Quer"));
    GroupBoxPapersett->setTitle(LangString("Option", "PapersettBmp", "Seiteneinrichtung"));
    // The margin labels are found by row in the form layout built in BuildInputPage; a row whose
    // label is not a QLabel is skipped.
    auto* margins = static_cast<QFormLayout*>(GroupBoxPapersett->layout());
    const QString marginTexts[4] = {
        LangString("Option", "LeftBorderBmp", "linker Rand"), LangString("Option", "RightBorderBmp", "rechter Rand"),
        LangString("Option", "TopBorderBmp", "oberer Rand"), LangString("Option", "BottomBorderBmp", "unterer Rand")};
    for (int i = 0; i < 4; ++i) {
        if (auto* label = qobject_cast<QLabel*>(margins->itemAt(i, QFormLayout::LabelRole)->widget()))
            label->setText(marginTexts[i] + QLatin1Char(':'));
    }

    // Output / PDF.
    RadioGroupGrafQual->setTitle(LangString("Option", "GrafQualCap", "Auflösung der Bilder"));
    GrafQualButtons->button(0)->setText(LangString("Option", "GrafNoChange", "keine Änd."));
    RadioGroupAcrobat->setTitle(LangString("Option", "AcrobatCap", "Level"));
    RadioGroupAcrobat->setToolTip(
        Html(LangString("Option", "AcrobatHint", "Bestimmt das PDF-Level der erzeugten PDF-Dokumente.")));
    GroupBoxDocTitle->setTitle(LangString("Option", "DocTitleCap", "Dokumententitel"));
    RadioNoTitleChange->setText(LangString("Option", "NoTitleChange", "nicht verändern"));
    RadioTitleFileName->setText(LangString("Option", "TitleFileName", "Dateiname (ohne Dateiendung)"));
    // Labels created without a member are found by the object names given in the Build steps, so
    // the two names have to stay alike.
    findChild<QLabel*>(QStringLiteral("LabelTitlePrefix"))->setText(LangString("Option", "TitleFilePr", "Präfix:"));
    findChild<QLabel*>(QStringLiteral("LabelTitleSuffix"))->setText(LangString("Option", "TitleFileSf", "Suffix:"));
    GroupBoxPaper->setTitle(LangString("Option", "PaperFormatCap", "Papierformat"));
    findChild<QLabel*>(QStringLiteral("LabelPaperWidth"))->setText(LangString("Option", "PaperWidthCap", "Weite:"));
    findChild<QLabel*>(QStringLiteral("LabelPaperHeight"))->setText(LangString("Option", "PaperHeightCap", "Höhe:"));

    // Output / encryption.
    GroupBoxEncryption->setTitle(LangString("Option", "Encryption", "Verschlüsselung"));
    GroupBoxPasswords->setTitle(LangString("Option", "Passwords", "Kennwörter"));
    GroupBoxPermissions->setTitle(LangString("Option", "Permissions", "selbst definierte Verbote"));
    // Each key-length caption also serves as its box's tooltip.
    const QString caption40 = QStringLiteral("<html><b>40 Bit</b><br>(")
                              + LangString("Option", "Acro4NoGS814", "ab Acrobat 4, kein GS 8.14")
                              + QStringLiteral(")</html>");
    const QString caption128 = QStringLiteral("<html><b>128 Bit</b> (") + LangString("Option", "Acro5", "ab Acrobat 5")
                               + QStringLiteral(")</html>");
    CheckBox40Bit->SetHtmlCaption(caption40);
    CheckBox40Bit->setToolTip(caption40);
    CheckBox128Bit->SetHtmlCaption(caption128);
    CheckBox128Bit->setToolTip(caption128);
    const QString caption256 = QStringLiteral("<html><b>256 Bit (AES)</b> (")
                               + LangString("Option", "Acro10", "ab Acrobat X") + QStringLiteral(")</html>");
    CheckBox256Bit->SetHtmlCaption(caption256);
    CheckBox256Bit->setToolTip(caption256);
    findChild<QLabel*>(QStringLiteral("LabelPswOpen"))
        ->setText(LangString("Option", "PswOpenCap", "Kennwort zu Öffnen") + QLatin1Char(':'));
    findChild<QLabel*>(QStringLiteral("LabelPswProt"))
        ->setText(LangString("Option", "PswProtCap", "Kennwort zu Abschalten vom Dokumentenschutz") + QLatin1Char(':'));
    EditOpenPassword->setToolTip(
        Html(LangString("Option", "PswOpenHint1", "Mit diesem Kennwort wird das PDF-Dokument geöffnet.")
             + QStringLiteral("<br>")
             + LangString("Option", "PswOpenHint2", "Bleibt das Feld leer, kann jeder das Dokument öffnen.")));
    EditProtPassword->setToolTip(
        Html(LangString("Option", "PswProtHint1", "Mit diesem Kennwort kann der Dokumentenschutz aufgehoben werden.")
             + QStringLiteral("<br>")
             + LangString("Option", "PswProtHint2", "Ein verschlüsseltes PDF-Dokument braucht dieses Kennwort.")
             + QStringLiteral("<br>")
             + LangString("Option", "PswProtHint3",
                          "Bleibt das Feld leer, werden Sie bei jeder verschlüsselten Konvertierung danach gefragt.")
             + QStringLiteral("<br>")
             + LangString("Option", "PswProtHint4", "Erlaubt sind nur Buchstaben (A-Z, a-z) und Ziffern (0-9).")));
    const QString permTexts[4] = {
        LangString("Option", "PermPrint", "Drucken"), LangString("Option", "PermChange", "Ändern"),
        LangString("Option", "PermCopy", "Kopieren"), LangString("Option", "PermAnnot", "Anmerkung")};
    // Every row gets the same four captions, print, change, copy and annotate, which match bits 0
    // to 3 in ShowEncryption and TakeProhibitionSets.
    for (auto& row : CheckBoxPermission) {
        for (int col = 0; col < 4; ++col)
            row[size_t(col)]->setText(permTexts[col]);
    }

    // Output / raster.
    GroupBoxDPI->setTitle(LangString("Option", "DPICaption", "Auflösung der Grafikausgabe"));
    RadioGray->setText(LangString("Option", "Gray", "Graustufen"));
    findChild<QLabel*>(QStringLiteral("LabelQuality"))
        ->setText(LangString("Option", "Quality", "Qualität") + QLatin1Char(':'));
    const QString jpgHint = Html(
        LangString("Option", "JPGHint", "Je höher die Qualität, desto besser das Bild und desto größer die Datei."));
    TrackBarJPEGQual->setToolTip(jpgHint);
    findChild<QLabel*>(QStringLiteral("LabelQuality"))->setToolTip(jpgHint);
    BmpColorButtons->button(0)->setText(LangString("Option", "BitmapColor1", "1 bit (Schwarz / Weiß)"));
    BmpColorButtons->button(1)->setText(LangString("Option", "BitmapColor2", "8 bit (256 Graustufen)"));
    BmpColorButtons->button(2)->setText(LangString("Option", "BitmapColor3", "4 bit (16 Farben)"));
    BmpColorButtons->button(3)->setText(LangString("Option", "BitmapColor4", "8 Bit (256 Farben)"));
    BmpColorButtons->button(4)->setText(LangString("Option", "BitmapColor5", "24 bit (16,7 Mio. Farben)"));

    // Output / TIFF.
    findChild<QLabel*>(QStringLiteral("LabelTIFFRes"))
        ->setText(LangString("Option", "TFRes", "&Auflösung") + QLatin1Char(':'));
    RadioGroupTFExt->setTitle(LangString("Option", "TFExt", "Dateiendung"));
    RadioGroupTFCompr->setTitle(LangString("Option", "TFCompr", "TIFF-Komprimierung"));
    // Compression buttons 2 to 7 are gray-scale modes and carry this prefix; buttons 0 and 1 are
    // the two RGB modes.
    const QString gray = LangString("Option", "Gray", "Graustufen") + QStringLiteral(": ");
    TFComprButtons->button(0)->setText(QStringLiteral("RGB: 12-bit"));
    TFComprButtons->button(1)->setText(QStringLiteral("RGB: 24-bit"));
    TFComprButtons->button(2)->setText(gray + LangString("Option", "TFComp1", "G3 Fax Kodierung ohne EOLs"));
    TFComprButtons->button(3)->setText(gray + LangString("Option", "TFComp2", "G3 Fax Kodierung mit EOLs"));
    TFComprButtons->button(4)->setText(gray + LangString("Option", "TFComp3", "2-D G3 Fax Kodierung"));
    TFComprButtons->button(5)->setText(gray + LangString("Option", "TFComp4", "G4 Fax Kodierung"));
    TFComprButtons->button(6)->setText(gray + LangString("Option", "TFComp5", "LZW-kompatible Komprimierung"));
    TFComprButtons->button(7)->setText(gray + LangString("Option", "TFComp6", "PackBits Komprimierung"));

    // Bottom row.
    ButtonOK->SetHtmlCaption(QStringLiteral("<b>") + LangString("Option", "ButtonOK", "OK") + QStringLiteral("</b>"));
    ButtonCancel->setText(LangString("Option", "ButtonCancel", "Abbrechen"));
    ButtonSupportInfo->setToolTip(QStringLiteral("Save Support Infos"));
    LinkLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(HomepageUrl(), QString(HomepageUrl()).remove(QStringLiteral("https://"))));
}

void TFormOption::CopyValuesIn()
{
    const ProgramState& s = m_state;

    // ShowSettings loads every control listed in SettingControls; the remaining controls are set
    // one by one below.
    ShowSettings(s, SettingControls());
    (s.JPEGRGB ? RadioRGB : RadioGray)->setChecked(true);
    // Called directly because setting the slider to the value it already holds emits no
    // valueChanged, which would leave the label empty.
    TrackBarJPEGQualChange();
    SpinTIFFRes->setValue(s.TIFFQual);
    // TIFFExtension true checks id 0, TIFF; false checks id 1, TIF.
    CheckRadio(TFExtButtons, s.TIFFExtension ? 0 : 1);

    EditPSDir->setText(s.PSDir);
    {
        const QSignalBlocker block(CheckBoxPSDir);
        // The box is on only when there is a folder and UsePSDir is set. With signals blocked, the
        // call below sets the visibility even when the check state does not change.
        CheckBoxPSDir->setChecked(!EditPSDir->text().isEmpty() && s.UsePSDir);
    }
    CheckBoxPSDirClick();

    ShowPaper(s);
    ShowPicturePosition(s);
    ShowTitleMode(s);
    ShowEncryption(s);
}

void TFormOption::ShowPaper(const ProgramState& s)
{
    // A known name, else a custom size, else Ghostscript's own.
    {
        const QSignalBlocker blockPaper(ComboBoxPaper);
        const QSignalBlocker blockMeasure(ComboBoxMeasure);
        // A stored unit beyond the list keeps the current unit.
        if (s.PaperMeasure < ComboBoxMeasure->count())
            ComboBoxMeasure->setCurrentIndex(s.PaperMeasure);
        // Limits follow the unit before any size is set, so a point value is not cut down to the
        // inch limit.
        UpdatePaperLimits();
        if (!s.PaperFormat.isEmpty()) {
            const int paper = FindPaper(s.PaperFormat);
            // A named paper at table index i shows at i + 2; an unknown name leaves nothing
            // selected, so the size edits stay disabled.
            ComboBoxPaper->setCurrentIndex(paper >= 0 ? paper + 2 : -1);
        } else if (s.PaperW != 0 || s.PaperH != 0) {
            ComboBoxPaper->setCurrentIndex(0);
            // A stored size above the limit is shown as it is, not cut down.
            EditPaperW->setMaximum(std::max(EditPaperW->maximum(), s.PaperW));
            EditPaperH->setMaximum(std::max(EditPaperH->maximum(), s.PaperH));
            EditPaperW->setValue(s.PaperW);
            EditPaperH->setValue(s.PaperH);
        } else {
            ComboBoxPaper->setCurrentIndex(1);
        }
    }
    // Runs once after the blockers end. It sets which edits are enabled and, for a named paper,
    // fills in its size.
    ComboBoxPaperChange();
}

void TFormOption::ShowPicturePosition(const ProgramState& s)
{
    // Values above 2 are clamped, e.g. X 5 and Y 1 press button 2 * 3 + 1 = 7.
    const int x = std::min<int>(s.GrPicturePosX, 2);
    const int y = std::min<int>(s.GrPicturePosY, 2);
    if (QAbstractButton* b = PositionButtons->button(x * 3 + y))
        b->setChecked(true);
}

void TFormOption::ShowTitleMode(const ProgramState& s)
{
    // Any value other than 1 or 2 shows the title as not changed.
    if (s.TitleMode == 1)
        RadioTitleFileName->setChecked(true);
    else if (s.TitleMode == 2)
        RadioTitleFix->setChecked(true);
    else
        RadioNoTitleChange->setChecked(true);
}

void TFormOption::ShowEncryption(const ProgramState& s)
{
    // All three are cleared first, so a Bit of 0 or out of range leaves every box off.
    CheckBox40Bit->setChecked(false);
    CheckBox128Bit->setChecked(false);
    CheckBox256Bit->setChecked(false);
    if (s.Bit == 1)
        CheckBox40Bit->setChecked(true);
    else if (s.Bit == 2)
        CheckBox128Bit->setChecked(true);
    else if (s.Bit == 3)
        CheckBox256Bit->setChecked(true);
    for (int row = 0; row < 3; ++row) {
        // Entries 2 to 4 of ProhibitionSet belong to the three rows, and bit col stands for column
        // col, e.g. a set of 5 checks print and copy.
        const uint8_t set = s.ProhibitionSet[size_t(row) + 2];
        for (int col = 0; col < 4; ++col)
            CheckBoxPermission[size_t(row)][size_t(col)]->setChecked((set & (1u << col)) != 0);
    }
}

std::vector<SettingControl> TFormOption::SettingControls() const
{
    // One list drives both ShowSettings in CopyValuesIn and TakeSettings in ButtonOKClick, so a
    // control added here is loaded and stored under its key in both directions.
    return {{"DelPS", CheckBoxDelPS},
            {"JobTimeout", SpinJobTimeout},
            {"Jobs", SpinJobs},
            {"RenamePS", CheckBoxRenamePS},
            {"CreateProt", CheckBoxCreateProt},
            {"Grafikqu", GrafQualButtons},
            {"AcroVer", AcrobatButtons},
            {"BmpColor", BmpColorButtons},
            {"JPEGQual", TrackBarJPEGQual},
            {"DPIx", SpinDPIx},
            {"DPIy", SpinDPIy},
            {"TiffFormat", TFComprButtons},
            {"GrOrientation", PaperBmpButtons},
            {"GrBorderLeft", SpinBorderLeft},
            {"GrBorderRight", SpinBorderRight},
            {"GrBorderTop", SpinBorderTop},
            {"GrBorderBottom", SpinBorderBottom},
            {"dtSuffix", EditTitleSuffix},
            {"dtPrefix", EditTitlePrefix},
            {"dtFixCaption", EditTitleFix},
            {"OpenP", EditOpenPassword},
            {"ProtP", EditProtPassword},
            {"User1", EditSetName[0]},
            {"User2", EditSetName[1]},
            {"User3", EditSetName[2]}};
}

void TFormOption::AdjustForScreenResolution()
{
    // Qt draws check boxes and radio buttons on the parent's background
    // already; what is left is the hover highlight of the tabs.
    for (QTabWidget* pages : {PageControl1, PageControl2}) {
        // With hover and mouse tracking off, the tab bars no longer highlight under the cursor.
        pages->tabBar()->setAttribute(Qt::WA_Hover, false);
        pages->tabBar()->setMouseTracking(false);
    }
}

void TFormOption::UpdatePaperLimits()
{
    // Typed sizes are not converted when the unit changes, so the limit never
    // cuts down a value that is already there.
    const double max = ComboBoxMeasure->currentIndex() == puPoints ? kMaxPaperSizePoints : kMaxPaperSize;
    // E.g. a width of 4008 typed in points, then switched to inches, keeps the maximum at 4008
    // instead of 499.
    EditPaperW->setMaximum(std::max(max, EditPaperW->value()));
    EditPaperH->setMaximum(std::max(max, EditPaperH->value()));
}

void TFormOption::ComboBoxPaperChange()
{
    const int index = ComboBoxPaper->currentIndex();
    // The size edits are editable only for the custom size, and the unit is disabled only for
    // Ghostscript's own size, where no size applies.
    EditPaperW->setEnabled(index == 0);
    EditPaperH->setEnabled(index == 0);
    ComboBoxMeasure->setEnabled(index != 1);
    FillPaperSize();
}

void TFormOption::ComboBoxMeasureChange()
{
    UpdatePaperLimits();
    FillPaperSize();
}

void TFormOption::FillPaperSize()
{
    const int paper = ComboBoxPaper->currentIndex() - 2;
    // The custom size, Ghostscript's own size and no selection all leave the edits' values as they
    // are.
    if (paper < 0 || paper >= int(PaperTable.size()))
        return;
    const int unit = ComboBoxMeasure->currentIndex();
    // Limits are raised first, since a named paper in points may exceed the current maximum.
    UpdatePaperLimits();
    EditPaperW->setValue(PaperWidth(PaperTable[size_t(paper)], unit));
    EditPaperH->setValue(PaperHeight(PaperTable[size_t(paper)], unit));
}

void TFormOption::CheckBoxPSDirClick()
{
    const bool on = CheckBoxPSDir->isChecked();
    // Hiding does not clear the folder text; TakeWorkFolder still stores it, with UsePSDir off.
    EditPSDir->setVisible(on);
    ButtonPSDir->setVisible(on);
}

void TFormOption::ButtonPSDirClick()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, LangString("Option", "PSDirectory", "Postscriptdateien in folgendes Verzeichnis ausgeben:"),
        EditPSDir->text());
    // A cancelled folder dialog returns an empty string, and the old text stays.
    if (!folder.isEmpty())
        EditPSDir->setText(folder);
}

void TFormOption::TrackBarJPEGQualChange()
{
    // E.g. a value of 75 shows "75 %".
    LabelJPEGQual->setText(QString::number(TrackBarJPEGQual->value()) + QStringLiteral(" %"));
}

void TFormOption::ButtonProtocolClick() { OpenOnDesktop(GetDataFolder() + QStringLiteral("protokoll.txt")); }

void TFormOption::ButtonSupportInfoClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Support Infos (*.cab)"));
    // A name typed without an extension gets ".cab".
    dialog.setDefaultSuffix(QStringLiteral("cab"));
    // The dialog asks before it lets the user pick an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().constFirst();

    try {
        // A failure is logged and shown, and the dialog stays open.
        SaveSupportInfo(m_state.GhostscriptPool.get(), target);
    } catch (const std::exception& e) {
        WriteProtocol(QStringLiteral("Error SupportInfo: ") + ExceptionText(e));
        MessageDlg(QString(), ExceptionText(e), mtError, MsgButtons({mbOK}));
    }
}

bool TFormOption::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees every object's events in the application, so it acts only on widgets
        // inside this form and only while the form is the active window.
        if (widget && widget->window() == this && isActiveWindow()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad modifier is ignored, so the keypad Enter counts like Return; any other
            // modifier lets the key through.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                if (ButtonOK->isVisible() && ButtonOK->isEnabled())
                    ButtonOK->click();
                // The key is swallowed even when OK is hidden or disabled, so no control receives
                // it.
                return true;
            }
            if (plain && key->key() == Qt::Key_Escape) {
                if (ButtonCancel->isVisible() && ButtonCancel->isEnabled())
                    ButtonCancel->click();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Typing a prefix or suffix means the file name title; typing a
        // fixed title means that one.
        if (watched == EditTitlePrefix || watched == EditTitleSuffix)
            RadioTitleFileName->setChecked(true);
        else if (watched == EditTitleFix)
            RadioTitleFix->setChecked(true);
    }
    // All other events pass on unchanged.
    return QDialog::eventFilter(watched, event);
}

void TFormOption::closeEvent(QCloseEvent* event)
{
    // The printer test must finish before the dialog can go.
    if (m_busy) {
        // Ignoring the event keeps the window open while m_busy is set.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormOption::reject()
{
    // Escape and Cancel do nothing during the printer test.
    if (m_busy)
        return;
    QDialog::reject();
}

void TFormOption::ButtonOKClick()
{
    // OK does nothing during the printer test.
    if (m_busy)
        return;
    ProgramState& s = m_state;
    // Enter confirms without leaving the control: a number still being typed
    // counts as entered.
    for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>())
        spin->interpretText();

    // A refused confirmation keeps the dialog open and skips every later step.
    if (!TakeConfirmedPasswords(s))
        return;
    TakePrinterAndGhostscript(s);
    TakeSettings(s, SettingControls());
    s.JPEGRGB = RadioRGB->isChecked();
    TakeWorkFolder(s);
    // Fixed title is 2 and file name title 1; with neither checked the mode is 0.
    s.TitleMode = RadioTitleFix->isChecked() ? 2 : RadioTitleFileName->isChecked() ? 1 : 0;
    TakePaper(s);
    // 1, 2 and 3 stand for 40, 128 and 256 bit, and 0 for no encryption.
    s.Bit = CheckBox40Bit->isChecked() ? 1 : CheckBox128Bit->isChecked() ? 2 : CheckBox256Bit->isChecked() ? 3 : 0;
    TakeProhibitionSets(s);
    // E.g. 150.5 rounds to the even 150, and 150.6 to 151.
    s.TIFFQual = uint16_t(RoundHalfEven(SpinTIFFRes->value()));
    s.TIFFExtension = TFExtButtons->checkedId() == 0;
    TakePicturePosition(s);

    // The dialog opens on its first page next time.
    PageControl1->setCurrentIndex(0);
    accept();
}

bool TFormOption::TakeConfirmedPasswords(ProgramState& s)
{
    // A new password counts only once the user has typed it twice. A
    // confirmed password is taken at once, even if the other one is then not
    // confirmed; the confirmed text is what the edit keeps.
    struct PasswordStep {
        PasswordEdit* edit;
        QString* stored;
        QString prompt;
    };
    // The protection password is handled before the open password.
    const PasswordStep steps[2] = {
        {EditProtPassword, &s.ProtP,
         LangString("Option", "RepeatPswProt",
                    "Bitte wiederholen Sie das Passwort zum Abschalten vom Dokumentenschutz.")},
        {EditOpenPassword, &s.OpenP,
         LangString("Option", "RepeatPswOpen", "Bitte wiederholen Sie das Passwort zum Öffnen vom PDF-Dokument.")},
    };
    for (const PasswordStep& step : steps) {
        QString typed = step.edit->text();
        // ConfirmChangedPassword may change typed; a false result ends the whole OK.
        if (!ConfirmChangedPassword(typed, *step.stored, step.prompt))
            return false;
        // The edit gets whatever text typed was left with.
        if (typed != step.edit->text())
            step.edit->setText(typed);
    }
    return true;
}

void TFormOption::TakePrinterAndGhostscript(ProgramState& s)
{
    // A changed printer is looked up again before the next conversion.
    const QString printer = ComboBoxPrinter->currentText();
    // PrinterIndex -1 is set only when the name differs.
    if (printer != s.Printer)
        s.PrinterIndex = -1;
    s.Printer = printer;

    if (s.GhostscriptPool && s.GhostscriptPool->Count() > 0) {
        const int gs = ComboBoxGhostscript->currentIndex();
        // An index out of range, including no selection, keeps the previous choice.
        if (gs >= 0 && gs < s.GhostscriptPool->Count())
            s.ChosenGhostscript = s.GhostscriptPool->Item(gs);
    }
}

void TFormOption::TakeWorkFolder(ProgramState& s)
{
    // An empty folder is no folder: a "/" made of it would send every work
    // file to the root, so the box goes off instead.
    s.PSDir = EditPSDir->text().trimmed().isEmpty() ? QString() : EditPSDir->text();
    s.UsePSDir = CheckBoxPSDir->isChecked() && !s.PSDir.isEmpty();
    // E.g. "C:/work" is stored as "C:/work/", and "C:/work/" stays as it is.
    if (!s.PSDir.isEmpty() && !s.PSDir.endsWith(QLatin1Char('/')))
        s.PSDir += QLatin1Char('/');
}

void TFormOption::TakePaper(ProgramState& s)
{
    const int paper = ComboBoxPaper->currentIndex();
    // Index 0 stores the custom size, index 1 stores a zero size, which ShowPaper reads back as
    // Ghostscript's own size.
    if (paper == 0) {
        s.PaperFormat.clear();
        s.PaperW = EditPaperW->value();
        s.PaperH = EditPaperH->value();
    } else if (paper == 1) {
        s.PaperFormat.clear();
        s.PaperW = 0;
        s.PaperH = 0;
    } else if (paper >= 2) {
        // A named paper stores only its name; PaperW and PaperH keep their stored values.
        s.PaperFormat = QString::fromLatin1(PaperTable[size_t(paper - 2)].name);
    }
    // With no unit selected the stored PaperMeasure stays.
    if (ComboBoxMeasure->currentIndex() >= 0)
        s.PaperMeasure = uint8_t(ComboBoxMeasure->currentIndex());
}

void TFormOption::TakeProhibitionSets(ProgramState& s)
{
    for (int row = 0; row < 3; ++row) {
        uint8_t set = 0;
        for (int col = 0; col < 4; ++col) {
            if (CheckBoxPermission[size_t(row)][size_t(col)]->isChecked())
                set |= uint8_t(1u << col);
        }
        // E.g. print and annotate checked give 1 + 8 = 9 for that row.
        s.ProhibitionSet[size_t(row) + 2] = set;
    }
}

void TFormOption::TakePicturePosition(ProgramState& s)
{
    // The first pressed position button in column order.
    for (int id = 0; id < 9; ++id) {
        // Id 5 gives X 1 and Y 2. With no button checked, the stored position stays as it was.
        if (PositionButtons->button(id)->isChecked()) {
            s.GrPicturePosX = uint8_t(id / 3);
            s.GrPicturePosY = uint8_t(id % 3);
            break;
        }
    }
}

void TFormOption::SetControlsBusy(bool busy)
{
    m_busy = busy;
    if (busy) {
        // Only the top-level controls are switched; the ones inside keep
        // their own state (a disabled paper size stays disabled afterwards).
        m_enabledBeforeTest.clear();
        // Each direct child's enabled state is recorded before it is disabled.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            m_enabledBeforeTest.append({child, child->isEnabled()});
            child->setEnabled(false);
        }
        // repaint draws the disabled state at once, before the test starts.
        repaint();
    } else {
        // Each child gets back its own state from before the test, not simply enabled.
        for (const auto& [child, enabled] : m_enabledBeforeTest)
            child->setEnabled(enabled);
        m_enabledBeforeTest.clear();
    }
}

void TFormOption::ButtonTestClick()
{
    if (m_busy)
        return;
    // The test runs only once the user has confirmed it.
    if (MessageDlg(QString(),
                   LangString("Option", "TestPrinter",
                              "Dieser Vorgang testet, ob mit dem eingestellten Druckertreiber Postscript-Dateien "
                              "angelegt werden können. Soll dieser Test nun durchgeführt werden?"),
                   mtConfirmation, MsgButtons({mbYes, mbNo}))
        == mrNo)
        return;

    // The busy state and the wait cursor last as long as the TestPrinter call. Both are undone
    // before ReportPrinterTest shows the result, so that report meets a usable form.
    SetControlsBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrinterTestResult result = TestPrinter(ComboBoxPrinter->currentText());
    QApplication::restoreOverrideCursor();
    QApplication::beep();
    SetControlsBusy(false);
    ReportPrinterTest(result);
}

bool ShowOptions(ProgramState& state, QWidget* parent)
{
    TFormOption form(state, parent);
    // True only when ButtonOKClick finished and called accept.
    return form.exec() == QDialog::Accepted;
}
