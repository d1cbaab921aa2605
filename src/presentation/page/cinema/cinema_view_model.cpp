/*
 * Drives the catalogue pages from one CinemaData record: repository answers arrive as futures, go
 * into the record through _updateState, and reach QML through the change signals. Home refreshes
 * and searches take a serial when they start, and their answers are applied only while that serial
 * is still the latest. Picking a subtitle runs a chain of saved source lookup, link request,
 * choice dialog and goToPlayerScreen, whose last steps share _videoChoices, _chosenLink and
 * _choiceDialog. The selection has to be published before that chain starts, because the link
 * request and the player's title and background are read from it.
 */
#include "cinema_view_model.h"

#include "cinema_format.h"
#include "core/navigation/route_table.h"
#include "core/util/analytics/analytic_action.h"
#include "core/util/analytics/analytic_service.h"
#include "core/util/dialog_helper.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "data/repository/api_repositories.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/http/future_support.h"
#include "data/service/http/http_types.h"
#include "presentation/base/global_provider.h"
#include "presentation/resource/strings.h"

#include <QTimer>
#include <QUrlQuery>

#include <cmath>

using namespace vesk_future;

namespace {

const char *const kNoVideoForSubtitle = "ویدیویی برای این زیر نویس در مخزن فیلم پیدا نشد";
const char *const kSourceUnreachableMessage =
    "اتصال به مخزن ویدیو انجام نشد. اتصال دستگاه به اینترنت را بررسی کرده و مجددا امتحان کنید ";
const char *const kSourceUnreachableTitle = "خطای اتصال به مخزن ویدیو";
const char *const kViewWithoutVideo = "مشاهده بدون ویدیو";
const char *const kRetry = "تلاش مجدد";
const char *const kServerUnreachable = "خطای اتصال به سرور.اتصال به اینترنت را بررسی نمایید";

// Folds an empty text into an absent one, so callers have a single case to test. Through it an
// empty video address becomes a bare "videoUrl" key in the player location rather than
// "videoUrl=".
std::optional<QString> presentText(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// The paging controller and the search list are children of this object, so Qt deletes them with
// it and the raw pointers need no cleanup here.
CinemaViewModel::CinemaViewModel(std::shared_ptr<CinemaRepository> cinemaRepository,
                                 std::shared_ptr<MakhzanRepository> makhzanRepository,
                                 std::shared_ptr<AnalyticService> analyticService, QString imageHost,
                                 CinemaData initial, QObject *parent)
    : ViewModel<CinemaData>(std::move(initial), parent),
      _cinemaRepository(std::move(cinemaRepository)),
      _makhzanRepository(std::move(makhzanRepository)),
      _analyticService(std::move(analyticService)),
      _imageHost(std::move(imageHost)),
      _pagingController(new CinemaPagingController(this)),
      _searchResults(new CinemaCardListModel(this))
{
    // Both the player and the catalogue pages are opened through this function, so setNavigate can
    // redirect them without touching the router.
    _navigate = [](const QString &location, const QVariant &extra) {
        GlobalProvider::appRouter()->push(location, extra);
    };
    _pagingController->items()->setImageHost(_imageHost);
    _searchResults->setImageHost(_imageHost);
    // The category is read when a page is requested, not here, so the controller follows whatever
    // selection the record holds at that time.
    _pagingController->setFetch([this](int key) { return getCategoryItems(value().selectedCategory, key); });
    const CinemaData &v = value();
    // Filled before the connection below, so the first state change is compared with the initial
    // lists and not with five empty ones, which would announce rows that had not changed.
    _rows = {v.movies, v.series, v.musics, v.stories, v.demos};
    connect(this, &ViewModelBase::stateDataChanged, this, &CinemaViewModel::_checkRows);
}

// Runs on each state change and compares the five lists with the ones last announced. However many
// of them differ, rowsChanged is emitted once, after _rows is up to date.
void CinemaViewModel::_checkRows()
{
    const CinemaData &v = value();
    // Lists are paired with _rows by index, so this order must stay the same as the one used in
    // the constructor.
    const std::array<const QList<MediaPost> *, 5> now = {&v.movies, &v.series, &v.musics, &v.stories, &v.demos};
    bool changed = false;
    for (size_t i = 0; i < now.size(); ++i) {
        // A list carried over from the last record shares its data.
        const bool same = (now[i]->constData() == _rows[i].constData() && now[i]->size() == _rows[i].size())
                          || samePosts(*now[i], _rows[i]);
        if (!same) {
            // Keeping the list also keeps its buffer alive, so an equal address in the check above
            // cannot come from a different list allocated in the same place.
            _rows[i] = *now[i];
            changed = true;
        }
    }
    if (changed)
        emit rowsChanged();
}

CinemaViewModel::~CinemaViewModel() = default;

// Ends what could still act for a page that is being left: further paging and an open choice
// dialog.
void CinemaViewModel::onDispose()
{
    _pagingController->stop();
    // The key exists only while showSelectVideoDialog is waiting for its dialog, and it may have
    // no state to dismiss, so both are tested.
    if (_choiceDialog && _choiceDialog->currentState())
        _choiceDialog->currentState()->dismiss();
}

// Works on a copy and publishes it once, so observers see all the named changes together. An
// absent field means "keep", hence an update can replace the selection but cannot clear it.
void CinemaViewModel::_updateState(const Update &u)
{
    CinemaData next = value();
    if (u.isLoading)
        next.isLoading = *u.isLoading;
    if (u.movies)
        next.movies = *u.movies;
    if (u.series)
        next.series = *u.series;
    if (u.musics)
        next.musics = *u.musics;
    if (u.stories)
        next.stories = *u.stories;
    if (u.demos)
        next.demos = *u.demos;
    if (u.selectedItem)
        next.selectedItem = *u.selectedItem;
    if (u.selectedCategory)
        next.selectedCategory = *u.selectedCategory;
    if (u.searchedText)
        next.searchedText = *u.searchedText;
    // Derived last, from the merged values. With five empty lists it is false while isLoading is
    // true and becomes true once loading ends, so a page is not called empty before its answer is
    // in.
    next.isEmpty = next.allListsEmpty() && !next.isLoading;
    setStateData(next);
}

void CinemaViewModel::init()
{
    Log::i(QStringLiteral("CinemaViewModel init"));
    updateList();
}

QFuture<void> CinemaViewModel::updateList()
{
    // Taken before the request goes out. If refreshes 1 and 2 overlap, answer 1 finds _homeSerial
    // at 2 and changes nothing, leaving the loading flag to answer 2.
    const int serial = ++_homeSerial;
    _updateState({.isLoading = true});
    auto answer = guarded<Result<GetRecentPostResponseModel>>([&] { return _cinemaRepository->getRecentPosts(); });
    return thenAsync<void>(answer, this, [this, serial](const Result<GetRecentPostResponseModel> &result) {
        // A refresh overtaken by a newer one, or a page already left: nothing to apply.
        if (_disposed || serial != _homeSerial)
            return readyVoid();
        if (result.isSuccess) {
            // A success without a value keeps the lists already shown, just as a failure does.
            if (result.value) {
                const GetRecentPostResponseModel &v = *result.value;
                _updateState({.isLoading = false, .movies = v.movies, .series = v.series, .musics = v.musics,
                              .stories = v.stories, .demos = v.demos});
            }
        } else {
            DialogHelper::showError(Strings::dialog_network_error_message());
        }
        // Needed for the failure and for the success without a value, which have not lowered the
        // flag yet.
        _updateState({.isLoading = false});
        return readyVoid();
    });
}

// Stores the item that details(), the link request and the player location read later.
void CinemaViewModel::onSelectCinemaMediaPost(const MediaPost &post) { _updateState({.selectedItem = post}); }

// Turns the repository's result into an optional page. An empty list is a valid page and is passed
// on as one, while nullopt is kept for a request that failed.
QFuture<std::optional<QList<MediaPost>>> CinemaViewModel::getCategoryItems(EpisodeContentType type, int page)
{
    using Page = std::optional<QList<MediaPost>>;
    auto answer = guarded<Result<QList<MediaPost>>>([&] { return _cinemaRepository->getPagedPosts(type, page); });
    return thenAsync<Page>(answer, this, [this](const Result<QList<MediaPost>> &result) -> QFuture<Page> {
        if (result.isSuccess) {
            // A success without a list fits neither an empty page nor a failure already reported
            // to the user, so it is raised as an exception.
            if (!result.value)
                throw std::runtime_error("a page of the catalogue arrived without its list");
            return ready<Page>(*result.value);
        }
        // Only the dialog depends on the page still being there; the caller gets its nullopt
        // either way.
        if (!_disposed)
            DialogHelper::showError(Strings::dialog_network_error_message());
        return ready<Page>(std::nullopt);
    });
}

QFuture<Result<QList<MediaPost>>> CinemaViewModel::onSearch(const QString &text)
{
    using R = Result<QList<MediaPost>>;
    // Separate from _pageSearchSerial because onSearch can be called without runSearch. This
    // counter guards the loading flag and the error dialog, the other one guards the result the
    // page keeps.
    const int serial = ++_searchSerial;
    _updateState({.isLoading = true});
    auto answer = guarded<R>([&] { return _cinemaRepository->search(text); });
    return thenAsync<R>(answer, this, [this, serial](const R &result) {
        if (!_disposed && serial == _searchSerial) {
            // A failure whose message is absent or empty opens no dialog; the caller still finds
            // it in the returned result.
            if (!result.isSuccess && presentText(result.message))
                DialogHelper::showError(*result.message);
            _updateState({.isLoading = false});
        }
        return ready(result);
    });
}

// Wraps onSearch and settles its outcome into _searchResult. It returns a promise of its own, so a
// failed search completes normally for the waiter instead of passing on the exception.
QFuture<void> CinemaViewModel::runSearch(const QString &text)
{
    const int serial = ++_pageSearchSerial;
    // Nothing is announced when there was no earlier result. Otherwise hasSearchResult turns false
    // here and the old cards go before the new request starts.
    if (_searchResult) {
        _searchResult.reset();
        _searchResults->reset({});
        emit searchChanged();
    }
    auto promise = startedPromise<void>();
    whenDone(onSearch(text), this, [this, serial, promise](QFuture<Result<QList<MediaPost>>> done) {
        Result<QList<MediaPost>> result;
        // takeResult rethrows a failure of the search. It is replaced by a caught() result, so
        // applySearch still runs and the page gets an answer instead of waiting.
        try {
            result = takeResult(done);
        } catch (...) {
            Log::e(errorText(std::current_exception()));
            result = Result<QList<MediaPost>>::caught();
            // On an exception the loading flag may not have been lowered by onSearch, so it is
            // lowered here, but not by an older search while a newer one is running.
            if (serial == _pageSearchSerial)
                _updateState({.isLoading = false});
        }
        if (!_disposed && serial == _pageSearchSerial) {
            Log::i(QStringLiteral("searchRes ")
                   + (result.value ? QString::number(result.value->size()) : QStringLiteral("null")) + QLatin1Char(' '));
            applySearch(result);
        }
        // Reached for superseded searches and left pages too, so whoever waits on the future is
        // released.
        promise->finish();
    });
    return promise->future();
}

// The result and the card list are both set before the signal, so a handler reading either sees
// the same answer. A result without a value empties the list.
void CinemaViewModel::applySearch(const Result<QList<MediaPost>> &result)
{
    _searchResult = result;
    _searchResults->reset(result.value.value_or(QList<MediaPost>()));
    emit searchChanged();
}

// True for an empty list and also for an answer without a value, such as a failed search; false
// while no answer is in. The property is notified by searchChanged alone, so the loading flag must
// be lowered before applySearch emits it, as the search paths do.
bool CinemaViewModel::searchFoundNothing() const
{
    return _searchResult && (!_searchResult->value || _searchResult->value->isEmpty()) && !value().isLoading;
}

// ---- choosing a subtitle and its video ----

void CinemaViewModel::goToPlayerWithoutVideo(const VeskSubtitle &subtitle)
{
    // With nothing selected the player still opens: the title is empty, giving "movieTitle=", and
    // the background is absent, giving the bare key.
    const auto &item = value().selectedItem;
    goToPlayerScreen(item ? item->image.background.m : std::nullopt, item ? item->title.englishTitle : QString(),
                     QString::number(subtitle.id), std::nullopt);
}

// Starts the chain from a subtitle to the player. Failures of the lookup and of the later steps it
// waits for meet in the one handler at the end, which also lowers the loading flag.
QFuture<void> CinemaViewModel::onSubtitleSelect(const VeskSubtitle &subtitle)
{
    _updateState({.isLoading = true});
    auto saved = guarded<std::optional<MakhzanBaseInfo>>([&] { return _makhzanRepository->getSavedMakhzan(); });
    // The subtitle is captured by value because this runs later, when the caller's reference may
    // no longer be valid.
    auto chosen = thenAsync<void>(saved, this, [this, subtitle](const std::optional<MakhzanBaseInfo> &info) {
        if (_disposed)
            return readyVoid();
        // Without a saved source no links are requested and the player opens straight away.
        if (!info) {
            goToPlayerWithoutVideo(subtitle);
            return readyVoid();
        }
        return showSelectVideoQualityDialog(subtitle);
    });
    auto promise = startedPromise<void>();
    whenDone(chosen, this, [this, promise](QFuture<void> done) {
        try {
            // Rethrows what the chain failed with. An HttpError gets the connection message,
            // anything else the general one plus a log entry; either way execution goes on to
            // lower the flag and finish the promise.
            takeResult(done);
        } catch (const HttpError &) {
            if (!_disposed)
                SnackBarHelper::showErrorSnackbar(QString::fromUtf8(kServerUnreachable));
        } catch (...) {
            Log::e(errorText(std::current_exception()));
            if (!_disposed)
                SnackBarHelper::showErrorSnackbar(Strings::error());
        }
        _updateState({.isLoading = false});
        promise->finish();
    });
    return promise->future();
}

// Requests the links of the selected item, keeps those that fit the subtitle, and only then opens
// the choice dialog.
QFuture<void> CinemaViewModel::showSelectVideoQualityDialog(const VeskSubtitle &subtitle)
{
    // Raised here as well as in onSubtitleSelect, because the retry button enters this method
    // directly.
    _updateState({.isLoading = true});
    // With nothing selected the request goes out with id 0.
    const qint64 id = value().selectedItem ? value().selectedItem->id : 0;
    auto answer = guarded<Result<QList<DownloadLink>>>([&] { return _makhzanRepository->getDownloadLinks(id); });
    return thenAsync<void>(answer, this, [this, subtitle](const Result<QList<DownloadLink>> &result) -> QFuture<void> {
        if (_disposed)
            return readyVoid();
        // Shared by the three exits below so that each lowers the loading flag. On the dialog path
        // it runs after the dialog has closed, which is why it is copied into that continuation.
        auto done = [this] {
            _updateState({.isLoading = false});
            return readyVoid();
        };
        if (!result.isSuccess) {
            ErrorDialogOptions options;
            options.title = QString::fromUtf8(kSourceUnreachableTitle);
            options.dismissible = false;
            options.confirmText = QString::fromUtf8(kViewWithoutVideo);
            options.denyText = QString::fromUtf8(kRetry);
            options.cancelText = Strings::close();
            // The error dialog may outlive this object. The pointer turns null on deletion, and
            // isDisposed covers a page that was left but not yet deleted.
            QPointer<CinemaViewModel> self(this);
            options.onConfirm = [self, subtitle] {
                if (self && !self->isDisposed())
                    self->goToPlayerWithoutVideo(subtitle);
            };
            // Retrying runs the whole request again for the same subtitle, using the item selected
            // at that moment.
            options.onDeny = [self, subtitle] {
                if (self && !self->isDisposed())
                    self->showSelectVideoQualityDialog(subtitle);
            };
            options.onCancel = [] {};
            DialogHelper::showError(QString::fromUtf8(kSourceUnreachableMessage), std::move(options));
            return done();
        }
        QList<DownloadLink> kept;
        for (const DownloadLink &link : result.value.value_or(QList<DownloadLink>())) {
            // Both numbers must match: for season 2, episode 5, a link for 2/5 stays and one for
            // 2/4 is skipped.
            if (link.season != subtitle.season || link.episode != subtitle.episode)
                continue;
            // The addresses come from the server: only web addresses reach the player.
            if (!CinemaFormat::isPlayableAddress(link.link)) {
                Log::e(QStringLiteral("a download link that is no web address was left out (") + link.quality
                       + QLatin1Char(')'));
                continue;
            }
            kept.append(link);
        }
        // Also reached when the answer held no list, or when each matching link was left out for
        // its address. The user is told and the player opens without video.
        if (kept.isEmpty()) {
            SnackBarHelper::showInfoSnackbar(QString::fromUtf8(kNoVideoForSubtitle));
            goToPlayerWithoutVideo(subtitle);
            return done();
        }
        // The chosen link is ignored here because showSelectVideoDialog has already opened the
        // player with it.
        return thenAsync<void>(showSelectVideoDialog(kept, subtitle), this,
                               [done](const std::optional<DownloadLink> &) { return done(); });
    });
}

// Offers the links and waits for the dialog to close. A link chosen through chooseVideo opens the
// player with its address, the confirm button opens it without video, and any other way of closing
// leaves the user on the page; the last two return nullopt.
QFuture<std::optional<DownloadLink>> CinemaViewModel::showSelectVideoDialog(const QList<DownloadLink> &links,
                                                                             const VeskSubtitle &subtitle)
{
    // Drops a choice left from an earlier dialog, then publishes the new links before the dialog
    // appears, so its buttons have their texts from the start.
    _chosenLink.reset();
    _videoChoices = links;
    emit videoChoicesChanged();
    // Shared because the confirm handler and the continuation both use the flag after this method
    // has returned.
    auto viewWithoutVideo = std::make_shared<bool>(false);

    ArtDialogArgs args;
    args.confirmButtonText = Strings::no_online_video();
    // The value is read as AARRGGBB: black with alpha 0x73, that is 115 of 255 or about 45
    // percent.
    args.confirmButtonColor = QColor::fromRgba(0x73000000);
    if (_videoChoiceComponent)
        args.customColumns.append(QVariant::fromValue(_videoChoiceComponent.data()));
    // The player opens once the dialog is gone, whichever way it closed.
    args.onConfirm = [viewWithoutVideo] { *viewWithoutVideo = true; };
    // Created before the dialog is shown, since chooseVideo and onDispose reach the open dialog
    // through this key.
    _choiceDialog = std::make_shared<ArtDialogKey>();
    auto closed = ArtSweetAlert::show(std::move(args), _choiceDialog);

    using Chosen = std::optional<DownloadLink>;
    return thenAsync<Chosen>(closed, this, [this, subtitle, viewWithoutVideo](const ArtDialogResult &) {
        // Copied out before the members are cleared. The confirm button takes precedence over a
        // link chosen earlier.
        std::optional<DownloadLink> chosen = *viewWithoutVideo ? std::nullopt : _chosenLink;
        // The clearing happens for a disposed page too. Once _choiceDialog is gone, a late press
        // on a link button makes chooseVideo return at once.
        _chosenLink.reset();
        _videoChoices.clear();
        _choiceDialog.reset();
        emit videoChoicesChanged();
        // The address itself is the user's access to the film: only its quality is logged.
        Log::i(QStringLiteral("showSelectVideoDialog : ") + (chosen ? chosen->quality : QStringLiteral("null")));
        if (!_disposed) {
            const auto &item = value().selectedItem;
            const auto background = item ? item->image.background.m : std::nullopt;
            const QString title = item ? item->title.englishTitle : QString();
            if (chosen)
                goToPlayerScreen(background, title, QString::number(subtitle.id), chosen->link);
            else if (*viewWithoutVideo)
                goToPlayerScreen(background, title, QString::number(subtitle.id), std::nullopt);
        }
        return ready<Chosen>(chosen);
    });
}

// The index counts in the order of videoChoices(). An index outside the list, or a call with no
// dialog waiting, is ignored.
void CinemaViewModel::chooseVideo(int index)
{
    if (index < 0 || index >= _videoChoices.size() || !_choiceDialog)
        return;
    // Must be stored before the dialog is closed, because the continuation in
    // showSelectVideoDialog reads it on closing.
    _chosenLink = _videoChoices.at(index);
    if (ArtDialogState *state = _choiceDialog->currentState())
        state->closeDialog();
}

// Keeps the order of _videoChoices, so a button's position is the index for chooseVideo. QML gets
// the button text only, not the address.
QVariantList CinemaViewModel::videoChoices() const
{
    QVariantList list;
    for (const DownloadLink &link : _videoChoices)
        list.append(QVariantMap{{QStringLiteral("text"), CinemaFormat::linkButtonText(link)}});
    return list;
}

// The component is watched through a QPointer and not owned, so it reads as null once destroyed.
// Setting the same one again emits nothing.
void CinemaViewModel::setVideoChoiceComponent(QObject *component)
{
    if (component == _videoChoiceComponent)
        return;
    _videoChoiceComponent = component;
    emit videoChoicesChanged();
}

// For id "7", title "A B" and no video or background the result is
// "/player?subtitleId=7&movieTitle=A%20B&videoUrl&backgroundImage".
QString CinemaViewModel::playerLocation(const QString &subtitleId, const QString &title,
                                        const std::optional<QString> &videoUrl,
                                        const std::optional<QString> &backgroundImage)
{
    QString query;
    auto add = [&query](const char *key, const std::optional<QString> &v) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += QString::fromLatin1(key);
        // Encoding is required because a video address may itself contain "&" or "=", which would
        // otherwise split it into further parameters. An empty but present text still gets its
        // "=".
        if (v)
            query += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*v));
    };
    add("subtitleId", subtitleId);
    add("movieTitle", title);
    add("videoUrl", videoUrl);
    add("backgroundImage", backgroundImage);
    return QStringLiteral("/player?") + query;
}

// Last step of each way to the player. The view is reported before navigating, and a null
// analytics service just skips the report. The route extra stays empty because the location
// carries all the values.
void CinemaViewModel::goToPlayerScreen(const std::optional<QString> &backgroundImage, const QString &title,
                                       const QString &subtitleId, const std::optional<QString> &videoUrl)
{
    if (_disposed)
        return;
    if (_analyticService)
        _analyticService->performAction(MovieViewAction());
    _navigate(playerLocation(subtitleId, title, presentText(videoUrl), presentText(backgroundImage)), {});
}

// ---- page actions ----

void CinemaViewModel::openAfterFrame(const QString &name)
{
    // With this object as context the timer is dropped if the object is destroyed first. The
    // record is read when the timer fires, so updates published in between travel along to the
    // next page.
    QTimer::singleShot(0, this, [this, name] {
        if (!_disposed)
            _navigate(RouteTable::locationOf(name, {}), QVariant::fromValue(value()));
    });
}

void CinemaViewModel::openSearch(const QString &text)
{
    _updateState({.searchedText = text});
    openAfterFrame(QStringLiteral("cinema_search"));
}

void CinemaViewModel::openCategory(int categoryCode)
{
    // The code comes from QML as a plain int, so it is checked before the cast; an unknown one
    // opens the Movie category.
    const auto type = isEnumCode<EpisodeContentType>(categoryCode) ? static_cast<EpisodeContentType>(categoryCode)
                                                                   : EpisodeContentType::Movie;
    _updateState({.selectedCategory = type});
    openAfterFrame(QStringLiteral("cinema_category"));
}

void CinemaViewModel::openDetails(const QVariant &post)
{
    // A value that holds no post leaves the selection alone and opens nothing.
    if (!post.canConvert<MediaPost>())
        return;
    onSelectCinemaMediaPost(post.value<MediaPost>());
    openAfterFrame(QStringLiteral("cinema_detailes"));
}

void CinemaViewModel::selectSubtitle(const QVariant &subtitle)
{
    // The returned future can be dropped because onSubtitleSelect shows its own errors.
    if (subtitle.canConvert<VeskSubtitle>())
        onSubtitleSelect(subtitle.value<VeskSubtitle>());
}

// One column per full 220 units of width, but at least one: 800 gives 3, and 150 gives 0, raised
// to 1, so the grid can divide by the result.
int CinemaViewModel::gridColumns(qreal width) { return qMax(1, int(std::floor(width / 220.0))); }

// The cards are built anew from the current record on each read, here and in the four getters
// below.
QVariantList CinemaViewModel::movieCards() const { return CinemaFormat::cards(value().movies, _imageHost); }
QVariantList CinemaViewModel::seriesCards() const { return CinemaFormat::cards(value().series, _imageHost); }
QVariantList CinemaViewModel::musicCards() const { return CinemaFormat::cards(value().musics, _imageHost); }
QVariantList CinemaViewModel::storyCards() const { return CinemaFormat::cards(value().stories, _imageHost); }
QVariantList CinemaViewModel::demoCards() const { return CinemaFormat::cards(value().demos, _imageHost); }

QString CinemaViewModel::categoryTitle() const { return CinemaFormat::categoryName(value().selectedCategory); }

// An empty map, not an invalid value, when nothing is selected, so QML can look up keys without a
// null check.
QVariantMap CinemaViewModel::details() const
{
    return value().selectedItem ? CinemaFormat::details(*value().selectedItem, _imageHost) : QVariantMap();
}
