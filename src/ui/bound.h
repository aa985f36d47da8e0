#pragma once

#include <QFocusEvent>
#include <QKeyEvent>

#include "field_link.h"

namespace zumraqa::ui {

// What every bound control shares: the binding, its own read-only switch, Enter as the
// way to the next control, Escape to drop what was typed, and the write-back when the
// focus leaves.
template <class Control>
class Bound : public Control {
public:
    data::DataSource* dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataSource(data::DataSource* source, const QString& field) { m_link.bind(source, field); }
    // Read-only whatever the dataset's state (the control's own switch).
    void setReadOnly(bool on) { m_link.setReadOnly(on); }
    bool isReadOnly() const { return m_link.readOnly(); }
    // Enter writes the value and moves to the next control (on unless turned off).
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }
    // Writes what the user changed into the dataset now.
    bool commit() { return m_link.commit(); }
    const FieldLink& link() const { return m_link; }

protected:
    explicit Bound(QWidget* parent)
        : Control(parent), m_link(this, [this] { showValue(); }, [this] { return controlValue(); }) {}

    virtual void showValue() = 0;
    virtual data::Value controlValue() const { return {}; }

    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && m_enterMovesFocus && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_link.commit();
            this->focusNextChild();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape && m_link.modified()) {
            m_link.refresh(); // drops the typing; a second Escape goes on to the window
            e->accept();
            return;
        }
        Control::keyPressEvent(e);
    }

    // Leaving writes the user's change, or shows the stored value again.
    void focusOutEvent(QFocusEvent* e) override {
        if (m_link.modified()) m_link.commit();
        else m_link.refresh();
        Control::focusOutEvent(e);
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LayoutDirectionChange && !m_link.modified()) m_link.refresh();
        Control::changeEvent(e);
    }

    FieldLink m_link;
    bool m_enterMovesFocus = true;
};

} // namespace zumraqa::ui
