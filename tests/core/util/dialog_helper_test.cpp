/*
 * Replaces the hosts that would draw dialogs and snack bars with fakes that store each request,
 * then presses the stored dialogs' buttons from code. A helper call hands a state to the
 * registered presenter, and closing that state runs the callbacks and finishes the future the
 * caller got. Presenter, messenger and localization are shared by the whole process, so a test
 * registers its fake before it expects anything to be shown and sets a locale before it checks
 * default labels.
 */
#include "core/util/dialog_helper.h"
#include "core/util/localization.h"
#include "core/util/snack_bar_helper.h"
#include "core/util/toast_helper.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

namespace {

// The default labels and titles come from the translation files beside the program.
void useLocale(const QString &locale)
{
    auto &l10n = Localization::instance();
    auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
    // The instance outlives a single test, so the files are loaded once and later calls only
    // switch the locale. A failed ASSERT here leaves this helper, not the calling test.
    if (!l10n.isLoaded()) {
        ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), locale, save)));
    }
    ASSERT_TRUE(waitFor(l10n.setLocale(locale)));
    ASSERT_EQ(l10n.currentLocale(), locale);
}

// Records what the host would show; owns the states like the real one.
class FakePresenter : public ArtDialogPresenter
{
public:
    FakePresenter() { ArtSweetAlert::setPresenter(this); }
    ~FakePresenter() override
    {
        // Unregistered before the states are deleted, so that no new dialog is sent to a host
        // being torn down.
        ArtSweetAlert::clearPresenter(this);
        qDeleteAll(states);
    }
    void present(ArtDialogState *state) override { states.append(state); }
    ArtDialogState *last() const { return states.isEmpty() ? nullptr : states.last(); }
    QList<ArtDialogState *> states;
};

// The order is confirm, deny, cancel, with the last two only when present.
QStringList buttons(const ArtDialogState *s)
{
    QStringList out{s->confirmText()};
    if (s->hasDeny())
        out << s->denyText();
    if (s->hasCancel())
        out << s->cancelText();
    return out;
}

TEST(DialogHelper, ButtonsPerKind)
{
    useLocale(QStringLiteral("en_US"));
    FakePresenter host;
    // In showError and showSuccess the extra buttons appear only when their callbacks are given,
    // so an empty lambda is enough to ask for one.
    auto nop = [] {};
    DialogHelper::showError(u"m"_qs);
    DialogHelper::showError(u"m"_qs, {.onCancel = nop, .onDeny = nop});
    DialogHelper::showSuccess(u"m"_qs, {.onCancel = nop});
    DialogHelper::showConfirm(u"m"_qs, nop, nop);
    DialogHelper::showQuestion(nop, nop, nop);
    DialogHelper::showImageDialog(u"https://x/y.png"_qs, u"m"_qs, nop);
    ASSERT_EQ(host.states.size(), 6);
    // In the second row Cancel is the deny button and Close the cancel button. The image dialog
    // keeps its Persian label although the locale is en_US.
    const QStringList expected[] = {
        {u"OK"_qs},
        {u"OK"_qs, u"Cancel"_qs, u"Close"_qs},
        {u"OK"_qs, u"Close"_qs},
        {u"OK"_qs, u"Close"_qs},
        {u"English"_qs, u"Translated"_qs, u"Don't use"_qs},
        {u"تایید"_qs},
    };
    const int types[] = {int(ArtSweetAlertType::danger), int(ArtSweetAlertType::danger),
                         int(ArtSweetAlertType::success), int(ArtSweetAlertType::warning),
                         int(ArtSweetAlertType::question), -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buttons(host.states[i]), expected[i]) << i;
        EXPECT_EQ(host.states[i]->typeIndex(), types[i]) << i;
    }
    EXPECT_FALSE(host.states[4]->hasTitle());
    EXPECT_EQ(host.states[5]->customColumns().size(), 1);
    EXPECT_EQ(toString(ArtSweetAlertType::danger), u"ArtSweetAlertType.danger"_qs);
}

TEST(DialogHelper, ErrorButtonsRunTheirCallbacksAndCloseOnce)
{
    FakePresenter host;
    QStringList calls;
    DialogHelper::showError(u"m"_qs, {.onConfirm = [&] { calls << u"confirm"_qs; },
                                      .onCancel = [&] { calls << u"cancel"_qs; },
                                      .onDeny = [&] { calls << u"deny"_qs; },
                                      .onClose = [&] { calls << u"close"_qs; }});
    auto *s = host.last();
    // Runs the deny callback, then onClose, and finishes the state; the two calls after it must
    // add nothing to the list.
    s->deny();
    s->confirm(); // already closed: ignored
    s->barrierTapped();
    EXPECT_TRUE(s->isFinished());
    EXPECT_EQ(calls, (QStringList{u"deny"_qs, u"close"_qs}));
}

TEST(DialogHelper, BarrierRespectsDismissible)
{
    FakePresenter host;
    int closed = 0;
    DialogHelper::showError(u"m"_qs, {.dismissible = false, .onClose = [&] { ++closed; }});
    host.last()->barrierTapped();
    EXPECT_FALSE(host.last()->isFinished());
    EXPECT_EQ(closed, 0);
    // Without an image address there is no custom column, where a dialog with a picture has one.
    // The callback is counted when the barrier tap closes it.
    DialogHelper::showImageDialog(std::nullopt, u"m"_qs, [&] { ++closed; });
    EXPECT_TRUE(host.last()->customColumns().isEmpty());
    host.last()->barrierTapped();
    EXPECT_TRUE(host.last()->isFinished());
    EXPECT_EQ(closed, 1);
}

TEST(ArtSweetAlert, SameResponseForEveryButtonNoneForBarrier)
{
    FakePresenter host;
    auto open = [] {
        ArtDialogArgs a{.confirmButtonText = u"ok"_qs};
        a.onDeny = [] {};
        a.onCancel = [] {};
        return ArtSweetAlert::show(a);
    };
    auto f1 = open();
    // Taken straight after each open, since last() moves on with the next dialog.
    auto *s1 = host.last();
    auto f2 = open();
    auto *s2 = host.last();
    auto f3 = open();
    auto *s3 = host.last();
    s1->confirm();
    s2->cancel();
    s3->barrierTapped();
    ASSERT_TRUE(f1.isFinished() && f2.isFinished() && f3.isFinished());
    // Compares pointers: confirm and cancel both hand over the state's response, so a result alone
    // does not tell which was pressed. Null marks the barrier tap.
    EXPECT_EQ(f1.result(), s1->response());
    EXPECT_NE(f1.result(), nullptr);
    EXPECT_EQ(f2.result(), s2->response());
    EXPECT_EQ(f3.result(), nullptr);
}

TEST(ArtSweetAlert, DisposeRunsOnceHoweverClosed)
{
    // Declared outside the block because the second dialog still adds to it while the host is
    // being destroyed.
    int disposed = 0;
    {
        FakePresenter host;
        ArtDialogArgs a{.confirmButtonText = u"ok"_qs, .autoClose = false};
        a.onDispose = [&] { ++disposed; };
        ArtSweetAlert::show(a);
        ArtSweetAlert::show(a);
        host.states[0]->confirm(); // autoClose false: stays open
        EXPECT_EQ(disposed, 0);
        host.states[0]->closeDialog();
        host.states[0]->closeDialog();
        EXPECT_EQ(disposed, 1);
    } // the host goes away with the second one still open
    EXPECT_EQ(disposed, 2);
}

TEST(DialogHelper, DefaultLabelsFollowTheLocale)
{
    useLocale(QStringLiteral("fa_IR"));
    FakePresenter host;
    auto nop = [] {};
    DialogHelper::showError(u"m"_qs, {.onCancel = nop, .onDeny = nop});
    EXPECT_EQ(buttons(host.last()), (QStringList{u"تأیید"_qs, u"انصراف"_qs, u"بستن"_qs}));
    // Texts a caller passes win over the defaults.
    DialogHelper::showError(u"m"_qs, {.confirmText = u"Retry"_qs});
    EXPECT_EQ(buttons(host.last()), QStringList{u"Retry"_qs});
}

TEST(DialogHelper, FormStaysOpenUntilPredicateAnswersTrue)
{
    useLocale(QStringLiteral("en_US"));
    FakePresenter host;
    // Captured by reference and read at each confirm, so the same dialog first refuses to close
    // and later accepts.
    bool allow = false;
    QObject form;
    auto done = DialogHelper::showForm(&form, u""_qs, [&] { return allow; });
    auto *s = host.last();
    EXPECT_EQ(buttons(s), QStringList{u"OK"_qs});
    EXPECT_EQ(s->customColumns().value(0).value<QObject *>(), &form);
    // The empty message still counts as a text.
    EXPECT_TRUE(s->hasText());
    s->confirm();
    EXPECT_FALSE(s->isFinished());
    EXPECT_FALSE(done.isFinished());
    allow = true;
    s->confirm();
    EXPECT_TRUE(s->isFinished());
    EXPECT_TRUE(done.isFinished());
}

TEST(DialogHelper, WithoutHostNothingOpensAndCloseStillRuns)
{
    // No presenter is registered, because the earlier fakes withdrew in their destructors. onClose
    // must run all the same, or a caller that continues from it would never go on.
    int closed = 0;
    DialogHelper::showError(u"m"_qs, {.onClose = [&] { ++closed; }});
    EXPECT_EQ(closed, 1);
    auto f = DialogHelper::showImageDialog(std::nullopt, u"m"_qs, nullptr);
    EXPECT_TRUE(f.isFinished());
}

class FakeMessenger : public QObject, public ScaffoldMessenger
{
public:
    void showSnackBar(const SnackBarRequest &r) override { shown.append(r); }
    QList<SnackBarRequest> shown;
};

TEST(SnackBarHelper, KindsAndNoMessenger)
{
    useLocale(QStringLiteral("en_US"));
    SnackBarHelper::showErrorSnackbar(u"lost"_qs); // no messenger: no effect, no error
    FakeMessenger m;
    // The same object is passed twice, as a QObject and as the messenger interface.
    SnackBarHelper::setMessenger(&m, &m);
    SnackBarHelper::showErrorSnackbar(u""_qs);
    SnackBarHelper::showSuccessSnackbar(u"s"_qs);
    SnackBarHelper::showInfoSnackbar(u"i"_qs);
    ToastHelper::showToast();
    SnackBarHelper::clearMessenger(&m);
    // Comes after clearMessenger and is lost like the first call, which leaves three snack bars
    // and one toast.
    SnackBarHelper::showInfoSnackbar(u"late"_qs);
    ASSERT_EQ(m.shown.size(), 4);
    EXPECT_EQ(m.shown[0].title, u"Something went wrong!"_qs);
    EXPECT_EQ(m.shown[1].title, u"Well done!"_qs);
    EXPECT_EQ(m.shown[2].title, u"Attention!"_qs);
    EXPECT_EQ(m.shown[0].message, u""_qs);
    EXPECT_EQ(m.shown[0].color, QColor::fromRgba(0xFFC72C41));
    EXPECT_EQ(m.shown[1].kind, SnackBarContentType::success);
    EXPECT_EQ(m.shown[1].color, QColor::fromRgba(0xFF0C7040));
    EXPECT_EQ(m.shown[2].color, QColor::fromRgba(0xFF3282B8));
    EXPECT_EQ(m.shown[2].durationMs, 3000);
    EXPECT_TRUE(m.shown[3].toast);
    EXPECT_EQ(m.shown[3].durationMs, 2000);
    EXPECT_EQ(m.shown[3].message, u"کپی شد"_qs);
}

} // namespace
