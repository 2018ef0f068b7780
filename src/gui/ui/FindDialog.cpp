/*
 * Builds the modeless find dialog: a text field with its label, whole-word and match-case boxes,
 * an up/down direction group, and Find Next and Cancel buttons. These are laid out as a grid
 * beside a button column. Find Next is the default button and enabled only while the text is
 * non-empty, so Enter sends find() only then. execute shows or raises the dialog with the text
 * selected, and hideEvent sends closed() once per execute, however the dialog was hidden.
 */
#include "gui/ui/FindDialog.h"

#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "gui/util/WindowHelpers.h"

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

tFindDialog::tFindDialog(QWidget *parent) : tFramedDialog(parent)
{
    setModal(false);
    ReduceSystemMenu(this);
    m_label = new QLabel(this);
    m_text = new QLineEdit(this);
    m_label->setBuddy(m_text);
    m_case = new QCheckBox(this);
    m_whole = new QCheckBox(this);
    // Whole word stays disabled; nothing here enables it.
    m_whole->setEnabled(false);
    m_dirBox = new QGroupBox(this);
    m_up = new QRadioButton(m_dirBox);
    m_down = new QRadioButton(m_dirBox);
    // Down is the starting direction.
    m_down->setChecked(true);
    auto *dirLay = new QHBoxLayout(m_dirBox);
    dirLay->addWidget(m_up);
    dirLay->addWidget(m_down);
    m_next = new QPushButton(this);
    m_next->setDefault(true);
    // The textChanged handler below enables it once text is typed.
    m_next->setEnabled(false);
    m_cancel = new QPushButton(this);

    auto *grid = new QGridLayout;
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(m_whole, 1, 0, 1, 2);
    grid->addWidget(m_case, 2, 0, 1, 2);
    // The direction group spans rows 1 and 2 of column 2, beside the two check boxes.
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
    // Closing hides the dialog, so hideEvent sends closed().
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    setLanguage(0);
}

QString tFindDialog::findText() const { return m_text->text(); }
void tFindDialog::setFindText(const QString &t) { m_text->setText(t); }
bool tFindDialog::matchCase() const { return m_case->isChecked(); }
void tFindDialog::setMatchCase(bool on) { m_case->setChecked(on); }
bool tFindDialog::down() const { return m_down->isChecked(); }
void tFindDialog::setDown(bool on) { (on ? m_down : m_up)->setChecked(true); }
void tFindDialog::setDirectionEnabled(bool on) { m_dirBox->setEnabled(on); }

void tFindDialog::setLanguage(int lang)
{
    setWindowTitle(txtFind[lang]);
    m_label->setText(txtFindWhat[lang]);
    m_case->setText(txtMatchCase[lang]);
    m_whole->setText(txtWholeWord[lang]);
    m_dirBox->setTitle(txtDirection[lang]);
    m_up->setText(txtUp[lang]);
    m_down->setText(txtDown[lang]);
    m_next->setText(txtFindNext[lang]);
    m_cancel->setText(txtCancel[lang]);
}

void tFindDialog::execute()
{
    // Rearms closed() for this showing.
    m_closedSent = false;
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}

void tFindDialog::hideEvent(QHideEvent *e)
{
    tFramedDialog::hideEvent(e);
    // The flag starts true, so a hide before the first execute, or a second hide, sends nothing.
    if (!m_closedSent) {
        m_closedSent = true;
        emit closed();
    }
}
