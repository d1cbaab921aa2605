/*
 * Keeps the stack of open dialogs that QML draws, and turns JavaScript arguments into the C++
 * dialog calls. Constructing a DialogPresenter registers it with ArtSweetAlert; a state handed to
 * present() is then owned here, goes on top of the stack, and leaves through remove() once its
 * finishedChanged fires. DialogHelperBridge never touches that stack: its methods convert options
 * and callbacks with the file-local helpers and forward them to DialogHelper.
 */
#include "widget/common/dialog/dialog_presenter.h"

#include <QPointer>

DialogPresenter::DialogPresenter(QObject *parent) : QObject(parent)
{
    ArtSweetAlert::setPresenter(this);
}

DialogPresenter::~DialogPresenter()
{
    ArtSweetAlert::clearPresenter(this);
    // The member list is emptied before any dialog closes, so code run by dismiss() finds no open
    // dialogs here; the copy keeps the pointers for the loop.
    const auto states = _states;
    _states.clear();
    for (auto *s : states) {
        // Disconnected before dismiss(), so finishedChanged cannot call remove() on a presenter
        // that is being destroyed.
        s->disconnect(this);
        s->dismiss();
        delete s;
    }
}

void DialogPresenter::present(ArtDialogState *state)
{
    state->setParent(this);
    // QML receives this pointer through dialogs() and top(); explicit C++ ownership keeps its
    // deletion here and away from the JavaScript garbage collector.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    connect(state, &ArtDialogState::finishedChanged, this, [this, state] { remove(state); });
    _states.append(state);
    emit dialogsChanged();
}

void DialogPresenter::remove(ArtDialogState *state)
{
    // Also the guard against a repeated finishedChanged: the second call finds nothing to remove,
    // so a state is announced and deleted once.
    if (!_states.removeOne(state))
        return;
    emit dialogsChanged();
    // Deferred, because this runs inside a signal the state itself is emitting, and after
    // dialogsChanged(), so QML has been told of the shorter list first.
    state->deleteLater();
}

// Copies the typed list into the QObject list the property exposes, in the same order: oldest
// first, top last.
QList<QObject *> DialogPresenter::dialogs() const
{
    QList<QObject *> out;
    out.reserve(_states.size());
    for (auto *s : _states)
        out.append(s);
    return out;
}

QObject *DialogPresenter::top() const
{
    return _states.isEmpty() ? nullptr : _states.last();
}

bool DialogPresenter::escape()
{
    if (_states.isEmpty())
        return false;
    // Escape counts as a tap on the barrier, so the state decides whether it closes. The answer
    // says only that a dialog was open to take the key.
    _states.last()->barrierTapped();
    return true;
}

namespace {

// Gives an empty std::function for anything that is not callable, so callers can test for a
// missing callback. The captured QJSValue copy keeps the function usable after the QML call has
// returned.
std::function<void()> callback(const QJSValue &fn)
{
    if (!fn.isCallable())
        return nullptr;
    return [fn]() mutable { fn.call(); };
}

// An absent, undefined or null property gives nullopt, while an empty string is kept as a given
// text. Omitted options are an undefined value, whose properties are undefined too, so every text
// is then nullopt.
std::optional<QString> text(const QJSValue &options, const char *name)
{
    const QJSValue v = options.property(QString::fromLatin1(name));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Only a real JavaScript boolean counts: dismissible: 0 or "false" still gives the fallback.
bool flag(const QJSValue &options, const char *name, bool fallback)
{
    const QJSValue v = options.property(QString::fromLatin1(name));
    return v.isBool() ? v.toBool() : fallback;
}

std::function<void()> fnOf(const QJSValue &options, const char *name)
{
    return options.isObject() ? callback(options.property(QString::fromLatin1(name))) : nullptr;
}

} // namespace

void DialogHelperBridge::showError(const QString &message, const QJSValue &o)
{
    DialogHelper::showError(message, {.title = text(o, "title"),
                                      .confirmText = text(o, "confirmText"),
                                      .cancelText = text(o, "cancelText"),
                                      .denyText = text(o, "denyText"),
                                      .dismissible = flag(o, "dismissible", true),
                                      .onConfirm = fnOf(o, "onConfirm"),
                                      .onCancel = fnOf(o, "onCancel"),
                                      .onDeny = fnOf(o, "onDeny"),
                                      .onClose = fnOf(o, "onClose")});
}

void DialogHelperBridge::showSuccess(const QString &message, const QJSValue &o)
{
    DialogHelper::showSuccess(message, {.title = text(o, "title"),
                                        .confirmText = text(o, "confirmText"),
                                        .cancelText = text(o, "cancelText"),
                                        .dismissible = flag(o, "dismissible", true),
                                        .onConfirm = fnOf(o, "onConfirm"),
                                        .onCancel = fnOf(o, "onCancel")});
}

void DialogHelperBridge::showConfirm(const QString &message, const QJSValue &onCancel, const QJSValue &onConfirm,
                                     const QJSValue &o)
{
    // A cancel button is shown whenever a cancel callback is passed, even an empty one.
    auto cancel = callback(onCancel);
    if (!cancel)
        cancel = [] {};
    // Unlike cancel, a missing confirm callback is passed on as an empty function.
    DialogHelper::showConfirm(message, cancel, callback(onConfirm),
                              {.title = text(o, "title"), .confirmText = text(o, "confirmText"),
                               .cancelText = text(o, "cancelText")});
}

void DialogHelperBridge::showQuestion(const QJSValue &onCancel, const QJSValue &onConfirm, const QJSValue &onDeny)
{
    // Replaces each missing callback with one that does nothing, so all three arguments are
    // callable.
    auto orNothing = [](std::function<void()> f) { return f ? f : [] {}; };
    DialogHelper::showQuestion(orNothing(callback(onCancel)), orNothing(callback(onConfirm)),
                               orNothing(callback(onDeny)));
}

void DialogHelperBridge::showForm(QObject *formComponent, const QString &message, const QJSValue &predicate,
                                  const QJSValue &onClosed)
{
    QJSValue pred = predicate;
    // Without a callable predicate the form may always be confirmed; otherwise the result is read
    // by JavaScript truthiness, so 0, "" and undefined refuse.
    auto done = DialogHelper::showForm(formComponent, message, [pred]() mutable {
        return pred.isCallable() ? pred.call().toBool() : true;
    });
    if (onClosed.isCallable()) {
        QJSValue closed = onClosed;
        // With this as context, the callback runs on the bridge's thread, where the JavaScript
        // engine may be entered, and is dropped if the bridge goes first.
        done.then(this, [closed]() mutable { closed.call(); });
    }
}

void DialogHelperBridge::showImageDialog(const QString &imageAddress, const QString &message,
                                         const QJSValue &onClose, const QString &title)
{
    // QML passes strings, not optionals, so an empty address or title stands for none.
    DialogHelper::showImageDialog(imageAddress.isEmpty() ? std::nullopt : std::optional<QString>(imageAddress),
                                  message, callback(onClose),
                                  title.isEmpty() ? std::nullopt : std::optional<QString>(title));
}

void DialogHelperBridge::showCustom(QObject *contentComponent)
{
    DialogHelper::showCustom(contentComponent);
}
