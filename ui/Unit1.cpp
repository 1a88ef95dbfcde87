#include "ui/Unit1.h"

#include "format/PackHeader.h"
#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/PackInfo.h"
#include "ui/PackList.h"
#include "ui/PackPaths.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidgetItem>

#include <algorithm>
#include <utility>

namespace trackmint {

namespace {

constexpr int ItemHeight = 13;
constexpr QColor FormTextColour{0, 0, 255};

// Caption and value label of each level.
PerLevel<std::pair<QLabel*, QLabel*>> LevelLabels(Ui::TForm1& ui)
{
    return {{{ui.Label3, ui.Label10}, {ui.Label4, ui.Label11}, {ui.Label5, ui.Label12}}};
}

void SetNumber(QLabel* label, qint64 value)
{
    SetAutoSizeText(label, QString::number(value));
}

// A value follows its caption; with a wider font than the window was drawn
// for, the caption would otherwise run into it.
void PlaceAfter(QLabel* caption, QLabel* value)
{
    const int left = std::max(value->x(), caption->x() + caption->width());
    value->move(left, value->y());
}

} // namespace

TForm1::TForm1(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
               QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TForm1>()), m_state(state),
      m_folders(std::move(folders)), m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    for (TrackLevel level : TrackLevels)
        LevelLabels(*m_ui)[LevelIndex(level)].first->setText(LevelCaptionText(level));
    ApplyLook();

    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunHandler(m_dialogs, this, [&] { (this->*handler)(); }); };
    };
    connect(m_ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(m_ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(m_ui->Label2, &ClickLabel::Clicked, this, guarded(&TForm1::Label2Click));
    connect(m_ui->ListBox1, &PackList::DeletePressed, this, guarded(&TForm1::Button1Click));
    // Handled once the drop is over: the file manager is not kept waiting
    // while an error box is open.
    connect(
        m_ui->ListBox1, &PackList::FilesDropped, this,
        [this](const QList<QUrl>& urls) {
            RunHandler(m_dialogs, this, [&] { ListBox1DragDrop(urls); });
        },
        Qt::QueuedConnection);

    // A failure is shown and the window opens all the same.
    RunHandler(m_dialogs, this, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::ApplyLook()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(InsideSize(478, 330));
    move(389, 265);
    setFont(FormFont());

    // Blue text on the button face; the group boxes and "Save: " in the
    // window-text colour; "About..." on the window colour.
    const QPalette system = QApplication::palette();
    QPalette form = system;
    form.setColor(QPalette::Window, system.color(QPalette::Button));
    // Disabled controls keep the system's grey.
    const auto setText = [](QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, colour);
    };
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        setText(form, role, FormTextColour);
    setPalette(form);
    for (QWidget* plain :
         {static_cast<QWidget*>(m_ui->Label1), static_cast<QWidget*>(m_ui->GroupBox1)}) {
        QPalette palette = form;
        setText(palette, QPalette::WindowText, system.color(QPalette::WindowText));
        plain->setPalette(palette);
    }
    QPalette link = form;
    link.setColor(QPalette::Window, system.color(QPalette::Base));
    m_ui->Label2->setPalette(link);

    // "About..." keeps its right edge when its text is wider than the window
    // was drawn for, so that it stays inside the window.
    QLabel* about = m_ui->Label2;
    const int aboutRight = about->x() + about->width();
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    if (about->x() + about->width() > width())
        about->move(aboutRight - about->width(), about->y());
    for (const auto& [caption, value] : LevelLabels(*m_ui))
        PlaceAfter(caption, value);
    PlaceAfter(m_ui->Label6, m_ui->Label8);
    PlaceAfter(m_ui->Label7, m_ui->Label9);
}

std::vector<std::string> TForm1::ListedPacks() const
{
    std::vector<std::string> packs;
    for (int row = 0; row < m_ui->ListBox1->count(); ++row)
        packs.push_back(m_ui->ListBox1->item(row)->data(PathRole).toByteArray().toStdString());
    return packs;
}

void TForm1::FormCreate()
{
    PrepareWorkFolders(m_folders);
}

void TForm1::Button2Click()
{
    const QStringList paths = m_dialogs.OpenFileNames(this, DialogFolder(), PackFilter());
    if (paths.isEmpty())
        return;
    m_dialogFolder = FolderOf(paths.constFirst());
    AddPacks(paths);
}

void TForm1::ListBox1DragDrop(const QList<QUrl>& urls)
{
    AddFilesAndFolders(urls, true);
}

void TForm1::OpenPacks(const QStringList& paths)
{
    QList<QUrl> urls;
    // Listed by full path, as the file dialog names them.
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A file named on purpose is read whatever its name, as Add reads it.
    AddFilesAndFolders(urls, false);
}

void TForm1::AddFilesAndFolders(const QList<QUrl>& urls, bool onlyPackNames)
{
    QStringList packs;
    QStringList ignored;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            ignored << url.toDisplayString();
            continue;
        }
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            const QStringList inside = PacksInFolder(path);
            if (inside.isEmpty())
                ignored << QDir::toNativeSeparators(path);
            packs << inside;
        } else if (!onlyPackNames || IsPackName(path)) {
            packs << path;
        } else {
            ignored << QDir::toNativeSeparators(path);
        }
    }
    AddPacks(packs);
    if (!ignored.isEmpty())
        m_dialogs.ShowNotice(this,
                             tr("Only packs (*.lvk) and folders that hold them can be added."),
                             tr("Not added:\n") + ignored.join(u'\n'));
}

void TForm1::AddPacks(const QStringList& paths)
{
    for (const QString& path : paths)
        RunHandler(m_dialogs, this, [&] { AddPack(path); });
}

void TForm1::AddPack(const QString& path)
{
    // Read before listing: a pack that cannot be read is never listed
    // uncounted.
    const std::string bytes = PathBytes(path);
    const PackSummary summary = ReadPackSummary(bytes);
    const PackHeader& header = summary.Header;
    const int64_t size = summary.FileSize;

    m_state.AddCounts(header.Counts);
    auto item = std::make_unique<QListWidgetItem>(path);
    item->setData(PathRole, QByteArray::fromStdString(bytes));
    item->setData(CountsRole, QVariant::fromValue(header.Counts));
    item->setToolTip(PackToolTip(header.Counts, size));
    item->setSizeHint(QSize(m_ui->ListBox1->fontMetrics().horizontalAdvance(path) + 6, ItemHeight));
    m_ui->ListBox1->addItem(item.release());
    ShowTotals();
    m_ui->Button3->setEnabled(true);
}

void TForm1::Button1Click()
{
    const QList<QListWidgetItem*> selected = m_ui->ListBox1->selectedItems();
    for (QListWidgetItem* item : selected) {
        // The counts it added, not the file's: the file may have changed or
        // gone since.
        m_state.RemoveCounts(item->data(CountsRole).value<LevelCounts>());
        const std::unique_ptr<QListWidgetItem> removed(
            m_ui->ListBox1->takeItem(m_ui->ListBox1->row(item)));
    }
    if (!selected.isEmpty())
        ShowTotals();
    if (m_ui->ListBox1->count() == 0)
        m_ui->Button3->setEnabled(false);
}

void TForm1::Button3Click()
{
    const QString chosen = m_dialogs.SaveFileName(this, DialogFolder(), PackFilter());
    if (chosen.isEmpty())
        return;
    m_dialogFolder = FolderOf(chosen);
    m_state.OutputPath = PathBytes(WithLvkExtension(chosen));
    emit saveRequested(ListedPacks(), m_state.OutputPath);
}

void TForm1::Label2Click()
{
    emit aboutRequested();
}

void TForm1::ShowTotals()
{
    for (TrackLevel level : TrackLevels)
        SetNumber(LevelLabels(*m_ui)[LevelIndex(level)].second, m_state.Total(level));
    SetNumber(m_ui->Label8, m_state.TrackTotal());
    SetNumber(m_ui->Label9, m_ui->ListBox1->count());
}

QString TForm1::PackFilter()
{
    return tr("Lvk files (*.lvk)");
}

QString TForm1::DialogFolder() const
{
    return m_dialogFolder.isEmpty() ? QDir::currentPath() : m_dialogFolder;
}

} // namespace trackmint
