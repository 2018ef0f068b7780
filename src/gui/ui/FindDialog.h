#pragma once
// The program's modeless find dialog: find text, match case, direction,
// whole word (shown, never available), Find Next and Cancel. Used by the main
// window and by the dump viewer.
#include "gui/util/KovrinWindow.h"

class QLineEdit;
class QCheckBox;
class QRadioButton;
class QPushButton;
class QGroupBox;
class QLabel;

class tFindDialog : public tFramedDialog {
    Q_OBJECT
public:
    explicit tFindDialog(QWidget *parent = nullptr);

    QString findText() const;
    void setFindText(const QString &t);
    bool matchCase() const;
    void setMatchCase(bool on);
    bool down() const; // the "Down" direction is chosen
    void setDown(bool on);
    void setDirectionEnabled(bool on);

    // Texts of the dialog in a language (0 English, 1 Russian).
    void setLanguage(int lang);

    // Shows the dialog, or brings it to the top when it is already shown.
    void execute();

signals:
    void find();   // Find Next pressed (or Enter)
    void closed(); // the dialog was closed

protected:
    void EscapeKey() override { close(); }
    void hideEvent(QHideEvent *e) override;

private:
    QLineEdit *m_text;
    QCheckBox *m_case;
    QCheckBox *m_whole;
    QGroupBox *m_dirBox;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QPushButton *m_next;
    QPushButton *m_cancel;
    QLabel *m_label = nullptr;
    bool m_closedSent = true;
};
