/*
 * Loads the presenter's details and turns them into the map the panel reads. getPresenterData
 * publishes a loading state, asks the repository and then publishes either the presenter or a
 * reason for the refusal. Exceptions, whether thrown by the call itself or carried by its future,
 * are logged and become a failed Result, so both take the same path as a server refusal.
 */
#include "presentation/page/presenter/presenter_view_model.h"

#include "core/util/error_text.h"
#include "core/util/extensions.h"
#include "core/util/log.h"
#include "core/util/toast_helper.h"
#include "data/repository/api_repositories.h"
#include "presentation/resource/strings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

// Every number of the panel is written in the interface's digits, as the amounts are; the
// codes, addresses, phone and account numbers are kept as the server wrote them.
QVariantMap PresenterData::view() const
{
    if (!presenter)
        return {};
    const Presenter &p = *presenter;
    // Formats first and swaps the digits afterwards, so the 7 in the payout note goes through the
    // same conversion as the counts and shares.
    const auto number = [](auto n) { return ToLocaleNumber::toLocaleDigits(QString::number(n)); };
    QVariantList codes;
    for (const DiscountCode &c : p.discountCodes)
        codes.append(QVariantMap{{QStringLiteral("code"), c.code},
                                 {QStringLiteral("presenterShare"), number(c.presenterShare)},
                                 {QStringLiteral("customerDiscount"), number(c.customerDiscount)},
                                 {QStringLiteral("movieSourceAddress"), c.movieSourceAddress}});
    return {{QStringLiteral("transactionCount"), number(p.transactionCount)},
            {QStringLiteral("unsettledIncome"), PriceFormatterExtention::toPriceFormat(p.unsettledIncome)},
            {QStringLiteral("displayName"), p.displayName},
            {QStringLiteral("accountNumber"), p.accountNumber},
            {QStringLiteral("accountHolder"), p.accountHolder},
            {QStringLiteral("phone"), p.phone},
            {QStringLiteral("email"), p.emailValue()},
            {QStringLiteral("payoutNote"), QStringLiteral("درآمد ماهیانه شما حداکثر تا ") + number(7)
                                               + QStringLiteral(" روز پس از روز آخر هر ماه به حساب شما واریز خواهد شد")},
            {QStringLiteral("codes"), codes}};
}

PresenterViewModel::PresenterViewModel(std::shared_ptr<DiscountRepository> repository)
    : ViewModel(PresenterData{}), _repository(std::move(repository))
{
}

// The loading flag is overwritten on each call, while nullopt for the other two keeps what is
// there. A presenter from an earlier load therefore stays in the record when a later load fails,
// next to the new error message.
void PresenterViewModel::_updateState(bool isLoading, std::optional<Presenter> presenter,
                                      std::optional<QString> errorMessage)
{
    PresenterData next = value();
    next.isLoading = isLoading;
    if (presenter)
        next.presenter = std::move(presenter);
    if (errorMessage)
        next.errorMessage = *errorMessage;
    setStateData(next);
}

void PresenterViewModel::init() { getPresenterData(); }

QFuture<void> PresenterViewModel::getPresenterData()
{
    // The empty QString is a set value and clears an earlier error; nullopt would have kept it.
    _updateState(true, std::nullopt, QString());
    QFuture<Result<Presenter>> pending;
    try {
        // The call may throw before it returns a future. Catching that here gives the continuation
        // below a future to work on in either case.
        pending = _repository->getPresenterInfo();
    } catch (...) {
        Log::e(QStringLiteral("getPresenterInfo: ") + errorText(std::current_exception()));
        pending = QtFuture::makeReadyFuture(Result<Presenter>::caught());
    }
    // Taking the future instead of its value lets this step run after a failure too: result()
    // rethrows the stored exception inside the try. A continuation taking the plain Result would
    // be skipped.
    return pending.then(this, [this](QFuture<Result<Presenter>> answer) {
        Result<Presenter> result;
        try {
            result = answer.result();
        } catch (...) {
            Log::e(QStringLiteral("getPresenterInfo: ") + errorText(std::current_exception()));
            result = Result<Presenter>::caught();
        }
        if (result.isSuccess && result.value) {
            _updateState(false, *result.value);
            return;
        }
        // The server decides who is a presenter: a refusal says why on the page
        // instead of leaving it silently empty.
        const QString reason = result.message && !result.message->isEmpty() ? *result.message : Strings::error();
        _updateState(false, std::nullopt, reason);
    });
}

void PresenterViewModel::copy(const QString &text)
{
    // Clipboard mode is the ordinary copy and paste buffer; the separate mouse selection some
    // platforms have is left alone.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
    ToastHelper::showToast();
}
