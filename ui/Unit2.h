/*
 * Declares a dialog that owns its generated form through a pointer, so the form's type stays only
 * forward-declared here.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm2;
}

namespace trackmint {

// The About window.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void Button1Click();

private:
    std::unique_ptr<Ui::TForm2> m_ui;
};

} // namespace trackmint
