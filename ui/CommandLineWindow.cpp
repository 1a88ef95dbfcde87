/*
 * Builds a small dialog for a command: its note above the command line, shown in a read-only text
 * box whose text can still be selected. Copy puts the whole text on the clipboard. Close is the
 * default button and accepts the dialog. Every text passes through Shown, and the fixed ones come
 * from the translated texts.
 */
#include "ui/CommandLineWindow.h"

#include "ui/ViewTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackmint {

CommandLineWindow::CommandLineWindow(const ShownCommand& command, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Shown(QtTexts().Translate(Texts::CommandLineTitle)));
    auto* note = new QLabel(Shown(command.Note), this);
    note->setObjectName(QStringLiteral("Note"));
    note->setWordWrap(true);
    auto* text = new QPlainTextEdit(Shown(command.Line), this);
    text->setObjectName(QStringLiteral("CommandText"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* copy = new QPushButton(Shown(QtTexts().Translate(Texts::CopyButton)), this);
    copy->setObjectName(QStringLiteral("Copy"));
    auto* close = new QPushButton(Shown(QtTexts().Translate(Texts::CloseButton)), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setDefault(true);
    // The lambda captures the text box, a child of the dialog, and copies its text as it stands at
    // the moment of the click.
    connect(copy, &QPushButton::clicked, this,
            [text] { QGuiApplication::clipboard()->setText(text->toPlainText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // This is only the starting size; the layout still lets the user resize the dialog.
    resize(520, 220);
}

} // namespace trackmint
