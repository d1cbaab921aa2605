/*
 * Holds a catalogue grid's rows and fetches them page by page. start(), itemShown() and retry()
 * check the status and then go through request(), which sets a loading status before it calls the
 * fetch, so further calls are ignored until the answer is in. A good answer sets the next key and
 * status and then appends the rows; after stop(), answers are dropped.
 */
#include "cinema_paging_controller.h"

#include "cinema_format.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "data/service/http/future_support.h"

QVariant CinemaCardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _cards.size() || role != CardRole)
        return {};
    return _cards.at(index.row());
}

void CinemaCardListModel::append(const QList<MediaPost> &posts)
{
    // An empty page would give beginInsertRows a last row that lies before the first.
    if (posts.isEmpty())
        return;
    beginInsertRows({}, int(_posts.size()), int(_posts.size() + posts.size() - 1));
    _posts.append(posts);
    // Cards are built with the host set at this moment, so setImageHost() has to come before the
    // rows.
    _cards.append(CinemaFormat::cards(posts, _imageHost));
    endInsertRows();
    emit countChanged();
}

void CinemaCardListModel::reset(const QList<MediaPost> &posts)
{
    beginResetModel();
    _posts = posts;
    _cards = CinemaFormat::cards(posts, _imageHost);
    endResetModel();
    emit countChanged();
}

QVariantMap CinemaCardListModel::cardAt(int row) const
{
    return row >= 0 && row < _cards.size() ? _cards.at(row).toMap() : QVariantMap();
}

CinemaPagingController::CinemaPagingController(QObject *parent) : QObject(parent) {}

void CinemaPagingController::start()
{
    if (_status == Idle)
        request(0);
}

void CinemaPagingController::itemShown(int index)
{
    // With 30 rows loaded, index 27 is the first that asks for more.
    if (_status == Ongoing && index >= _items.rowCount() - kThreshold)
        request(_nextKey);
}

void CinemaPagingController::retry()
{
    // The failed page's key is still in _nextKey, which moves on only after a full page.
    if (_status == FirstPageError || _status == NextPageError)
        request(_nextKey);
}

void CinemaPagingController::stop() { _stopped = true; }

void CinemaPagingController::request(int key)
{
    if (_stopped || !_fetch)
        return;
    _nextKey = key;
    setStatus(key == 0 && _items.rowCount() == 0 ? LoadingFirstPage : LoadingNextPage);
    const bool first = _status == LoadingFirstPage;
    QFuture<std::optional<QList<MediaPost>>> answer;
    try {
        answer = _fetch(key);
    } catch (...) {
        Log::e(errorText(std::current_exception()));
        setStatus(first ? FirstPageError : NextPageError);
        return;
    }
    vesk_future::thenOrElse<void>(
        answer, this,
              [this, key, first](const std::optional<QList<MediaPost>> &page) {
                  if (_stopped)
                      return;
                  if (!page) {
                      setStatus(first ? FirstPageError : NextPageError);
                      return;
                  }
                  // The status moves before the rows arrive, so that the cards the
                  // grid builds for them may ask for the next page at once.
                  const bool more = page->size() >= kPageSize;
                  // A page of 30 items at key 0 makes the next key 1; one of 29 ends the list. The
                  // key moves before the status and the rows, since itemShown() may then ask for
                  // it at once.
                  if (more)
                      _nextKey = key + 1;
                  setStatus(more ? Ongoing : (first && page->isEmpty() ? NoItems : Completed));
                  _items.append(*page);
              },
        [this, first](const std::exception_ptr &e) {
            if (_stopped)
                return;
            Log::e(errorText(e));
            setStatus(first ? FirstPageError : NextPageError);
        });
}

void CinemaPagingController::setStatus(Status status)
{
    if (status == _status)
        return;
    _status = status;
    emit statusChanged();
}
