/*
 * Presents a menu's checkable items to screen readers as check boxes that can be toggled. Once the
 * factory is installed, Qt offers it objects that need an interface, and it answers only for
 * checkable actions whose parent is a menu. The interface keeps no state of its own: each query
 * reads the live action and menu, and a toggle is queued as a trigger of the action.
 */
#include "CheckItemAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>

namespace pelmora {

namespace {

class CheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CheckItemAccessible(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    // Either object may be destroyed while a reader still holds this interface, so the methods
    // that use their contents ask this first.
    bool isValid() const override { return menu_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            // "&Sound" is read as "Sound", and a doubled "&&", which stands for a literal
            // ampersand, as "&".
            QString name = action_->text();
            // The access key's marker is no part of what is read.
            name.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
            return name.replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
        if (t == QAccessible::Accelerator)
            return action_->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // actionGeometry is relative to the menu, while accessibility wants screen coordinates.
        const QRect local = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.checkable = true;
        s.checked = action_->isChecked();
        s.disabled = !action_->isEnabled();
        // An item of a closed menu counts as invisible even if its action is visible.
        s.invisible = !action_->isVisible() || !menu_->isVisible();
        s.focusable = true;
        s.focused = menu_->activeAction() == action_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must name the action base: it sits at another address within the object, and a
        // void pointer carries no type to adjust it by later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        // As choosing the item does, after the call has returned: a choice
        // may open a box, and a screen reader's call must not wait on it.
        if (name == toggleAction() && isValid())
            QMetaObject::invokeMethod(action_, &QAction::trigger, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Guarded pointers, which turn null when their object is destroyed; isValid rests on this.
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// A null result declines the object, leaving Qt to look for another interface for it.
QAccessibleInterface* CheckItemFactory(const QString&, QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    if (!action || !action->isCheckable())
        return nullptr;
    auto* menu = qobject_cast<QMenu*>(action->parent());
    return menu ? new CheckItemAccessible(menu, action) : nullptr;
}

} // namespace

void InstallCheckItemAccessibility()
{
    // The static's initialiser runs once, so calling this again does not install the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(CheckItemFactory);
        return true;
    }();
    (void)installed;
}

} // namespace pelmora
