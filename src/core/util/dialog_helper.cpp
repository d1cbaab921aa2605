/*
 * Builds modal dialogs as state objects, hands them to a registered presenter and reports through
 * a future how each one closed. DialogHelper fills the arguments, ArtSweetAlert wraps them in an
 * ArtDialogState, and button presses or barrier taps come back to that state. Every way of closing
 * ends in finish, which takes effect once. The presenter and the text lookup are globals; without
 * a presenter nothing is shown and the future yields null at once.
 */
#include "core/util/dialog_helper.h"

#include "core/util/localization.h"

QString toString(ArtSweetAlertType type)
{
    // Indexed by the enum's value, so the order must match its declaration: danger is 2 and gives
    // "ArtSweetAlertType.danger".
    static const char *names[] = {"success", "warning", "danger", "question", "info"};
    return QStringLiteral("ArtSweetAlertType.") + QLatin1String(names[int(type)]);
}

ArtDialogState::ArtDialogState(ArtDialogArgs args, bool barrierDismissible, QObject *parent)
    : QObject(parent), _artDialogArgs(std::move(args)), _barrierDismissible(barrierDismissible)
{
    _customColumns = _artDialogArgs.customColumns; // _initCustomColumns
    _promise->start();
}

// Deleting a dialog that is still open completes its future with null and runs onDispose, so no
// caller is left waiting.
ArtDialogState::~ArtDialogState()
{
    finish(nullptr);
}

// No callbacks are set, so deny and cancel do nothing and confirm simply closes, as autoClose
// defaults to true.
ArtDialogState *ArtDialogState::plainDialog(QObject *content, QObject *parent)
{
    ArtDialogArgs args;
    args.confirmButtonText = QStringLiteral("OK");
    auto *state = new ArtDialogState(std::move(args), true, parent);
    state->_plain = true;
    state->_plainContent = content;
    return state;
}

// The callback runs while the dialog is still open and may close it itself; the later finish then
// does nothing. Without autoClose a press runs the callback only, and the dialog stays open.
void ArtDialogState::press(const std::function<void()> &callback)
{
    if (_finished)
        return;
    if (callback)
        callback();
    if (_artDialogArgs.autoClose)
        finish(_response);
}

void ArtDialogState::confirm() { press(_artDialogArgs.onConfirm); }

void ArtDialogState::deny()
{
    // Depends on the callback, not the label: a deny text alone gives no deny action.
    if (hasDeny())
        press(_artDialogArgs.onDeny);
}

void ArtDialogState::cancel()
{
    if (hasCancel())
        press(_artDialogArgs.onCancel);
}

void ArtDialogState::barrierTapped()
{
    if (_barrierDismissible)
        finish(nullptr);
}

// Yields the non-null response, as a button does, whereas dismiss yields null.
void ArtDialogState::closeDialog() { finish(_response); }

void ArtDialogState::dismiss() { finish(nullptr); }

void ArtDialogState::finish(ArtDialogResult result)
{
    if (_finished)
        return;
    // Set before any outside code runs, so a callback that closes the dialog again returns at the
    // check above.
    _finished = true;
    // The caller's future completes before onDispose, as a route pops before its state goes.
    _promise->addResult(std::move(result));
    _promise->finish();
    if (!_disposed) {
        _disposed = true;
        if (_artDialogArgs.onDispose)
            _artDialogArgs.onDispose();
    }
    emit finishedChanged();
}

namespace {
// Not owned; the host must unregister itself before it goes away.
ArtDialogPresenter *g_presenter = nullptr;
DialogHelper::TextLookup g_lookup;

QFuture<ArtDialogResult> readyNone()
{
    return QtFuture::makeReadyFuture(ArtDialogResult());
}
} // namespace

void ArtSweetAlert::setPresenter(ArtDialogPresenter *presenter) { g_presenter = presenter; }

void ArtSweetAlert::clearPresenter(ArtDialogPresenter *presenter)
{
    // A host that is torn down after another has registered must not remove its successor.
    if (g_presenter == presenter)
        g_presenter = nullptr;
}

ArtDialogPresenter *ArtSweetAlert::presenter() { return g_presenter; }

QFuture<ArtDialogResult> ArtSweetAlert::show(ArtDialogArgs args, std::shared_ptr<ArtDialogKey> artDialogKey,
                                             bool barrierDismissible)
{
    if (!g_presenter) {
        // Nothing to show it on: still honour "onDispose runs when the dialog is removed".
        if (args.onDispose)
            args.onDispose();
        return readyNone();
    }
    auto *state = new ArtDialogState(std::move(args), barrierDismissible);
    // Attached before presenting, so a callback can find its dialog through the key from the
    // start.
    if (artDialogKey)
        artDialogKey->attach(state);
    // Taken before present, because the presenter then owns the state and may delete it.
    auto future = state->future();
    g_presenter->present(state);
    return future;
}

QFuture<ArtDialogResult> ArtSweetAlert::showPlain(QObject *content)
{
    if (!g_presenter)
        return readyNone();
    auto *state = ArtDialogState::plainDialog(content);
    auto future = state->future();
    g_presenter->present(state);
    return future;
}

void DialogHelper::setTextLookup(TextLookup lookup) { g_lookup = std::move(lookup); }

// A lookup that is set replaces the translations entirely; an empty result from it does not fall
// back to them.
QString DialogHelper::defaultText(const char *key)
{
    if (g_lookup)
        return g_lookup(key);
    return Localization::instance().translate(QString::fromLatin1(key));
}

// Passes onClose on as onDispose, so it runs however the dialog ends, even if it could not be
// shown.
QFuture<ArtDialogResult> DialogHelper::_showDialog(const QString &confirmText, std::optional<ArtSweetAlertType> type,
                                                   std::optional<QString> title, const QString &message,
                                                   const QString &cancelText, std::optional<QString> denyText,
                                                   std::function<void()> onCancel, std::function<void()> onConfirm,
                                                   std::function<void()> onDeny, std::function<void()> onClose,
                                                   bool dismissible)
{
    ArtDialogArgs args;
    args.confirmButtonText = confirmText;
    args.type = type;
    args.title = std::move(title);
    args.text = message;
    args.cancelButtonText = cancelText;
    args.denyButtonText = std::move(denyText);
    args.onCancel = std::move(onCancel);
    args.onConfirm = std::move(onConfirm);
    args.onDeny = std::move(onDeny);
    args.onDispose = std::move(onClose);
    return ArtSweetAlert::show(std::move(args), nullptr, dismissible);
}

void DialogHelper::showError(const QString &message, ErrorDialogOptions o)
{
    // The deny label is always filled in, but the button exists only if the caller gave onDeny.
    _showDialog(o.confirmText.value_or(defaultText("ok")), ArtSweetAlertType::danger, o.title, message,
                o.cancelText.value_or(defaultText("close")), o.denyText.value_or(defaultText("cancel")),
                std::move(o.onCancel), std::move(o.onConfirm), std::move(o.onDeny), std::move(o.onClose),
                o.dismissible);
}

void DialogHelper::showSuccess(const QString &message, SuccessDialogOptions o)
{
    _showDialog(o.confirmText.value_or(defaultText("ok")), ArtSweetAlertType::success, o.title, message,
                o.cancelText.value_or(defaultText("close")), std::nullopt, std::move(o.onCancel),
                std::move(o.onConfirm), nullptr, nullptr, o.dismissible);
}

// A barrier tap closes this dialog without running either callback, so callers must not expect one
// of them to fire.
void DialogHelper::showConfirm(const QString &message, std::function<void()> onCancel,
                               std::function<void()> onConfirm, ConfirmDialogOptions o)
{
    _showDialog(o.confirmText.value_or(defaultText("ok")), ArtSweetAlertType::warning, o.title, message,
                o.cancelText.value_or(defaultText("close")), std::nullopt, std::move(onCancel),
                std::move(onConfirm), nullptr, nullptr, true);
}

// Confirm stands for an English subtitle, deny for a translated one and cancel for not using the
// file.
void DialogHelper::showQuestion(std::function<void()> onCancel, std::function<void()> onConfirm,
                                std::function<void()> onDeny)
{
    _showDialog(QStringLiteral("English"), ArtSweetAlertType::question, std::nullopt,
                QStringLiteral("Is the opened file an English subtitle or a Translated subtitle?"),
                QStringLiteral("Don't use"), QStringLiteral("Translated"), std::move(onCancel),
                std::move(onConfirm), std::move(onDeny), nullptr, true);
}

QFuture<void> DialogHelper::showForm(QObject *formComponent, const QString &message,
                                     std::function<bool()> confirmPredicate)
{
    // The confirm callback needs the dialog's state, which does not exist until show creates it.
    // The shared key bridges that gap, and its guarded pointer turns null once the dialog is
    // deleted.
    auto key = std::make_shared<ArtDialogKey>();
    ArtDialogArgs args;
    args.confirmButtonText = defaultText("ok");
    args.type = ArtSweetAlertType::question;
    args.text = message;
    // Keeps the form open when confirm is pressed, so that rejected input can be corrected.
    args.autoClose = false;
    if (formComponent)
        args.customColumns = {QVariant::fromValue(formComponent)};
    args.onConfirm = [key, confirmPredicate = std::move(confirmPredicate)] {
        // Only a predicate returning true closes the form here. With an empty predicate confirm
        // does nothing, and the barrier remains as a way out.
        if (confirmPredicate && confirmPredicate()) {
            if (auto *state = key->currentState())
                state->closeDialog();
        }
    };
    // Drops the response, so the caller learns that the form is gone but not how it was closed.
    return ArtSweetAlert::show(std::move(args), key, true).then([](ArtDialogResult) {});
}

QFuture<void> DialogHelper::showImageDialog(const std::optional<QString> &imageAddress, const QString &message,
                                            std::function<void()> onClose, const std::optional<QString> &title)
{
    ArtDialogArgs args;
    args.confirmButtonText = QStringLiteral("تایید");
    args.title = title;
    args.text = message;
    // The host tells an image from a component by the variant's type, so the address is wrapped as
    // a QUrl. Without an address the dialog shows only its text.
    if (imageAddress)
        args.customColumns = {QVariant::fromValue(QUrl(*imageAddress))};
    args.onDispose = std::move(onClose);
    return ArtSweetAlert::show(std::move(args), nullptr, true).then([](ArtDialogResult) {});
}

void DialogHelper::showCustom(QObject *contentComponent)
{
    ArtSweetAlert::showPlain(contentComponent);
}
