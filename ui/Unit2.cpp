/*
 * Builds the About dialog from its generated form and fills four labels with translated texts,
 * each sized to fit. The window gets a fixed size: the default inside size, widened only when the
 * rightmost label edge plus the first label's left margin would pass it. Its button closes it.
 */
#include "ui/Unit2.h"

#include "ui/AboutTexts.h"
#include "ui/FormLook.h"
#include "ui_Unit2.h"

#include <algorithm>

namespace trackmint {

TForm2::TForm2(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TForm2>())
{
    m_ui->setupUi(this);
    setFont(FormFont());

    const std::pair<QLabel*, const char*> lines[] = {{m_ui->Label1, AboutTexts::Credit},
                                                     {m_ui->Label2, AboutTexts::Email},
                                                     {m_ui->Label3, AboutTexts::Messenger},
                                                     {m_ui->Label4, AboutTexts::Web}};
    int widest = 0;
    for (const auto& [label, text] : lines) {
        SetAutoSizeText(label, tr(text));
        widest = std::max(widest, label->x() + label->width());
    }

    // The window grows when a line would not fit, so that every line stays
    // whole; "Ok" stays in the middle.
    QSize inside = InsideSize(249, 154);
    const int margin = m_ui->Label1->x();
    if (widest + margin > inside.width()) {
        // With margin 12, widest 260 and inside width 249, growth is 23 and the button moves 11.
        const int growth = widest + margin - inside.width();
        inside.setWidth(inside.width() + growth);
        m_ui->Button1->move(m_ui->Button1->x() + growth / 2, m_ui->Button1->y());
    }
    setFixedSize(inside);
    move(529, 338);

    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

TForm2::~TForm2() = default;

void TForm2::Button1Click()
{
    close();
}

} // namespace trackmint
