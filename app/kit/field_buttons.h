#pragma once

#include "kit/kit_text.h"

#include <QString>
#include <QToolButton>

class QLineEdit;

namespace hud {

// A picture at the start of a one-line field that only decorates it (a person beside the user
// name, a lock beside the password): it takes no focus and assistive tools skip it.
void addFieldIcon(QLineEdit *field, const QString &icon);

// The show/hide toggle at the end of a password field. It is a real button, a child of the
// field: it takes the focus right after the field, Space or Enter toggles it, and its name and
// tooltip say what a press does ("Show password" / "Hide password", in the language).
class RevealButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit RevealButton(QLineEdit *field, KitText text = &t);

    // Shows or hides the typed text, as a press would.
    void setRevealed(bool revealed);
    bool isRevealed() const { return isChecked(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void place();

    QLineEdit *m_field;
    KitText m_text;
};

} // namespace hud
