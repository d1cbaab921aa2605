#pragma once

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

// The application's modal messages. Every dialog opens over the root window;
// the shell's dialog host (presentation) shows the ones handed to ArtSweetAlert.

enum class ArtSweetAlertType { success, warning, danger, question, info };
QString toString(ArtSweetAlertType type); // "ArtSweetAlertType.success", ...

// What a button-closed dialog returns; a barrier tap returns none (null).
class ArtDialogResponse
{
};
using ArtDialogResult = std::shared_ptr<ArtDialogResponse>;

struct ArtDialogArgs
{
    QString confirmButtonText;
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<ArtSweetAlertType> type;
    QString cancelButtonText = QStringLiteral("Cancel");
    std::optional<QString> denyButtonText;
    QColor confirmButtonColor = QColor::fromRgba(0xFF7367F0);
    // Shown under the icon: a QML Component (as QObject*) or a QUrl of a network image.
    QVariantList customColumns;
    bool autoClose = true;
    std::function<void()> onConfirm;
    std::function<void()> onDeny;   // the deny button exists only when set
    std::function<void()> onCancel; // the cancel button exists only when set
    std::function<void()> onDispose;
};

namespace ArtDialogStyle {
inline constexpr QRgb denyButtonColor = 0xFFDD3333;
inline constexpr QRgb cancelButtonColor = 0xFF757575;
inline constexpr QRgb barrierColor = 0x66000000;
inline constexpr int iconSize = 50;
inline constexpr int transitionMs = 600;
} // namespace ArtDialogStyle

// One open dialog ("route" plus its state). Lives until the host removes it.
class ArtDialogState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasText READ hasText CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int type READ typeIndex CONSTANT) // -1: no icon
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString denyText READ denyText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(bool hasDeny READ hasDeny CONSTANT)
    Q_PROPERTY(bool hasCancel READ hasCancel CONSTANT)
    Q_PROPERTY(QColor confirmColor READ confirmColor CONSTANT)
    Q_PROPERTY(QColor denyColor READ denyColor CONSTANT)
    Q_PROPERTY(QColor cancelColor READ cancelColor CONSTANT)
    Q_PROPERTY(QVariantList customColumns READ customColumns CONSTANT)
    Q_PROPERTY(bool barrierDismissible READ barrierDismissible CONSTANT)
    Q_PROPERTY(bool plain READ plain CONSTANT)
    Q_PROPERTY(QObject *plainContent READ plainContent CONSTANT)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)

public:
    ArtDialogState(ArtDialogArgs args, bool barrierDismissible, QObject *parent = nullptr);
    ~ArtDialogState() override;

    // The toolkit's plain alert dialog around a component with one "OK" action.
    static ArtDialogState *plainDialog(QObject *content, QObject *parent = nullptr);

    const ArtDialogArgs &args() const { return _artDialogArgs; }
    ArtDialogResult response() const { return _response; }
    QFuture<ArtDialogResult> future() { return _promise->future(); }

    bool hasTitle() const { return _artDialogArgs.title.has_value(); }
    QString title() const { return _artDialogArgs.title.value_or(QString()); }
    bool hasText() const { return _artDialogArgs.text.has_value(); }
    QString text() const { return _artDialogArgs.text.value_or(QString()); }
    int typeIndex() const { return _artDialogArgs.type ? int(*_artDialogArgs.type) : -1; }
    QString confirmText() const { return _artDialogArgs.confirmButtonText; }
    QString denyText() const { return _artDialogArgs.denyButtonText.value_or(QString()); }
    QString cancelText() const { return _artDialogArgs.cancelButtonText; }
    bool hasDeny() const { return bool(_artDialogArgs.onDeny); }
    bool hasCancel() const { return bool(_artDialogArgs.onCancel); }
    QColor confirmColor() const { return _artDialogArgs.confirmButtonColor; }
    QColor denyColor() const { return QColor::fromRgba(ArtDialogStyle::denyButtonColor); }
    QColor cancelColor() const { return QColor::fromRgba(ArtDialogStyle::cancelButtonColor); }
    QVariantList customColumns() const { return _customColumns; }
    bool barrierDismissible() const { return _barrierDismissible; }
    bool plain() const { return _plain; }
    QObject *plainContent() const { return _plainContent; }
    bool isFinished() const { return _finished; }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void deny();
    Q_INVOKABLE void cancel();
    // A tap on the barrier or Escape: closes only a dismissible dialog, with no value.
    Q_INVOKABLE void barrierTapped();
    // Closes with the dialog's response (the form dialog's path).
    Q_INVOKABLE void closeDialog();
    // The route is removed by other means (the host goes away): no value.
    Q_INVOKABLE void dismiss();

signals:
    void finishedChanged();

private:
    void press(const std::function<void()> &callback);
    void finish(ArtDialogResult result);

    ArtDialogArgs _artDialogArgs;
    QVariantList _customColumns;
    ArtDialogResult _response = std::make_shared<ArtDialogResponse>();
    std::shared_ptr<QPromise<ArtDialogResult>> _promise = std::make_shared<QPromise<ArtDialogResult>>();
    bool _barrierDismissible = true;
    bool _plain = false;
    QPointer<QObject> _plainContent;
    bool _finished = false;
    bool _disposed = false;
};

// Lets a caller reach the state of the dialog it opened (showForm's confirm).
class ArtDialogKey
{
public:
    ArtDialogState *currentState() const { return _state.data(); }
    void attach(ArtDialogState *state) { _state = state; }

private:
    QPointer<ArtDialogState> _state;
};

// Implemented by the shell's dialog host; takes ownership of the states it is given.
class ArtDialogPresenter
{
public:
    virtual ~ArtDialogPresenter() = default;
    virtual void present(ArtDialogState *state) = 0;
};

class ArtSweetAlert
{
public:
    // Without a mounted host the dialog is not shown and the future yields none at once.
    static QFuture<ArtDialogResult> show(ArtDialogArgs args,
                                         std::shared_ptr<ArtDialogKey> artDialogKey = nullptr,
                                         bool barrierDismissible = true);
    static QFuture<ArtDialogResult> showPlain(QObject *content);

    static void setPresenter(ArtDialogPresenter *presenter);
    static void clearPresenter(ArtDialogPresenter *presenter);
    static ArtDialogPresenter *presenter();
};

struct ErrorDialogOptions
{
    std::optional<QString> title;
    std::optional<QString> confirmText; // default Strings.ok
    std::optional<QString> cancelText;  // default Strings.close
    std::optional<QString> denyText;    // default Strings.cancel
    bool dismissible = true;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    std::function<void()> onDeny;
    std::function<void()> onClose;
};

struct SuccessDialogOptions
{
    std::optional<QString> title;
    std::optional<QString> confirmText; // default Strings.ok
    std::optional<QString> cancelText;  // default Strings.close
    bool dismissible = true;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
};

struct ConfirmDialogOptions
{
    std::optional<QString> title;
    std::optional<QString> confirmText; // default Strings.ok
    std::optional<QString> cancelText;  // default Strings.close
};

// The standard dialogs. None of the operations returning nothing waits for the dialog.
class DialogHelper
{
public:
    static void showError(const QString &message, ErrorDialogOptions options = {});
    static void showSuccess(const QString &message, SuccessDialogOptions options = {});
    static void showConfirm(const QString &message, std::function<void()> onCancel,
                            std::function<void()> onConfirm, ConfirmDialogOptions options = {});
    static void showQuestion(std::function<void()> onCancel, std::function<void()> onConfirm,
                             std::function<void()> onDeny);
    // Completes when the dialog is gone.
    static QFuture<void> showForm(QObject *formComponent, const QString &message,
                                  std::function<bool()> confirmPredicate);
    static QFuture<void> showImageDialog(const std::optional<QString> &imageAddress,
                                         const QString &message, std::function<void()> onClose,
                                         const std::optional<QString> &title = std::nullopt);
    static void showCustom(QObject *contentComponent);

    // Default labels in the current locale (the translation files); a lookup set
    // here replaces them (tests that need fixed texts).
    using TextLookup = std::function<QString(const char *key)>;
    static void setTextLookup(TextLookup lookup);
    static QString defaultText(const char *key);

private:
    static QFuture<ArtDialogResult> _showDialog(const QString &confirmText, std::optional<ArtSweetAlertType> type,
                                                std::optional<QString> title, const QString &message,
                                                const QString &cancelText, std::optional<QString> denyText,
                                                std::function<void()> onCancel, std::function<void()> onConfirm,
                                                std::function<void()> onDeny, std::function<void()> onClose,
                                                bool dismissible);
};
