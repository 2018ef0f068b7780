/*
 * A modeless search dialog with a text field, a match-case box, a whole-word box that stays
 * disabled, an Up/Down choice, and Find Next and Cancel buttons. Callers fill and read the search
 * through the getters and setters, then call execute to show it. They react to find, which Find
 * Next's click calls, and to closed. Find Next is enabled only while the text is not empty. closed
 * is emitted at the first hiding after each execute, whichever way the dialog goes away.
 */
#include "ui/FindDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

tFindDialog::tFindDialog(QWidget *parent) : QDialog(parent)
{
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_label = new QLabel(this);
    m_text = new QLineEdit(this);
    // The buddy lets the label's mnemonic put focus in the text field.
    m_label->setBuddy(m_text);
    m_case = new QCheckBox(this);
    m_whole = new QCheckBox(this);
    m_whole->setEnabled(false);
    m_dirBox = new QGroupBox(this);
    m_up = new QRadioButton(m_dirBox);
    m_down = new QRadioButton(m_dirBox);
    m_down->setChecked(true);
    auto *dirLay = new QHBoxLayout(m_dirBox);
    dirLay->addWidget(m_up);
    dirLay->addWidget(m_down);
    m_next = new QPushButton(this);
    // As the default button, Enter triggers Find Next, but only while it is enabled.
    m_next->setDefault(true);
    // Starts disabled. The textChanged connection below then tracks the text, including text put
    // in by setFindText.
    m_next->setEnabled(false);
    m_cancel = new QPushButton(this);

    auto *grid = new QGridLayout;
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(m_whole, 1, 0, 1, 2);
    grid->addWidget(m_case, 2, 0, 1, 2);
    // The direction group spans rows 1 and 2 of the third column, beside the two check boxes.
    grid->addWidget(m_dirBox, 1, 2, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(buttons);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &t) { m_next->setEnabled(!t.isEmpty()); });
    connect(m_next, &QPushButton::clicked, this, &tFindDialog::find);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    setTexts(QStringLiteral("Find"), QStringLiteral("Fi&nd what:"), QStringLiteral("Match &case"),
             QStringLiteral("Match &whole word only"), QStringLiteral("Direction"), QStringLiteral("&Up"),
             QStringLiteral("&Down"), QStringLiteral("&Find Next"), QStringLiteral("Cancel"));
}

QString tFindDialog::findText() const { return m_text->text(); }
void tFindDialog::setFindText(const QString &t) { m_text->setText(t); }
bool tFindDialog::matchCase() const { return m_case->isChecked(); }
void tFindDialog::setMatchCase(bool on) { m_case->setChecked(on); }
bool tFindDialog::down() const { return m_down->isChecked(); }
// Up and Down are exclusive in one group, so checking one clears the other; false checks Up.
void tFindDialog::setDown(bool on) { (on ? m_down : m_up)->setChecked(true); }
void tFindDialog::setDirectionEnabled(bool on) { m_dirBox->setEnabled(on); }

void tFindDialog::setTexts(const QString &title, const QString &findWhat, const QString &matchCase,
                           const QString &wholeWord, const QString &direction, const QString &up,
                           const QString &down, const QString &findNext, const QString &cancel)
{
    setWindowTitle(title);
    m_label->setText(findWhat);
    m_case->setText(matchCase);
    m_whole->setText(wholeWord);
    m_dirBox->setTitle(direction);
    m_up->setText(up);
    m_down->setText(down);
    m_next->setText(findNext);
    m_cancel->setText(cancel);
}

// Clearing m_closedSent lets the next hiding emit closed again. Selecting the text makes typing
// replace the previous search.
void tFindDialog::execute()
{
    m_closedSent = false;
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}

void tFindDialog::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
}

// Any hiding reaches here: Cancel, the close box, Escape or hide. The flag keeps closed to one
// emission per execute.
void tFindDialog::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    if (!m_closedSent) {
        m_closedSent = true;
        emit closed();
    }
}
