#include "ui/Unit3.h"

#include "merge/Merge.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui_Unit3.h"

#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace trackmint {

TForm3::TForm3(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
               QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm3>()), m_state(state),
      m_folders(std::move(folders)), m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(FormFont());
    // Smaller is allowed, larger is not.
    setMaximumSize(InsideSize(265, 135));
    resize(InsideSize(265, 135));
    move(508, 414);
    m_ui->Label2->adjustSize();
    KeepTextsClearOfTheEdge();

    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

TForm3::~TForm3() = default;

void TForm3::KeepTextsClearOfTheEdge()
{
    // Longer texts than the English, which would run up to the window's
    // right edge, are centred instead.
    QLabel* label = m_ui->Label2;
    int widest = 0;
    for (const QString& text : {tr("Please wait..."), tr("  Save ok!"), tr("  Save failed!")})
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
    const int width = maximumWidth();
    constexpr int margin = 16;
    if (label->x() + widest + margin > width)
        label->move((width - widest) / 2, label->y());
}

void TForm3::SavePacks(std::vector<std::string> packs)
{
    m_packs = std::move(packs);
    exec();
}

void TForm3::FormShow()
{
    setWindowTitle(tr("Saving..."));
    SetAutoSizeText(m_ui->Label2, tr("Please wait..."));
    m_ui->Button1->setEnabled(false);
    m_mergePending = true;
}

void TForm3::Button1Click()
{
    close();
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Coming back from the task bar is no new showing.
    if (!event->spontaneous())
        FormShow();
}

void TForm3::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The merge holds the window thread; start it only after this paint has
    // reached the screen, so that "Please wait..." is what the user sees.
    if (m_mergePending) {
        m_mergePending = false;
        QTimer::singleShot(0, this, &TForm3::RunMerge);
    }
}

void TForm3::RunMerge()
{
    if (!isVisible())
        return;
    const bool saved =
        RunHandler(m_dialogs, this, [this] { BuildMergedPack(m_packs, m_folders, m_state); });
    setWindowTitle(saved ? tr("Save ok") : tr("Save failed"));
    SetAutoSizeText(m_ui->Label2, saved ? tr("  Save ok!") : tr("  Save failed!"));
    m_ui->Button1->setEnabled(true);
}

} // namespace trackmint
