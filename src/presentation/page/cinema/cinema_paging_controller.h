#pragma once

#include "core/models/media_post.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The cards of a catalogue grid, one row per item (role "card", see CinemaFormat::card).
class CinemaCardListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the catalogue view model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles { CardRole = Qt::UserRole + 1 };
    explicit CinemaCardListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_posts.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{CardRole, "card"}}; }

    void setImageHost(const QString &host) { _imageHost = host; }
    const QList<MediaPost> &posts() const { return _posts; }
    void append(const QList<MediaPost> &posts);
    void reset(const QList<MediaPost> &posts);
    Q_INVOKABLE QVariantMap cardAt(int row) const;

signals:
    void countChanged();

private:
    QList<MediaPost> _posts;
    QVariantList _cards;
    QString _imageHost;
};

// Loads a grid page after page: key 0 first, the next key once the grid shows a
// card within `kThreshold` of the end of the loaded ones, while the last page
// holds at least `kPageSize` items. One page is asked for at a time. A failed
// page stays failed (no further requests) until retry() asks for it again.
class CinemaPagingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the catalogue view model")
    Q_PROPERTY(CinemaCardListModel *items READ items CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    static constexpr int kPageSize = 30;
    static constexpr int kThreshold = 3;

    enum Status {
        Idle,              // nothing asked for yet
        LoadingFirstPage,
        FirstPageError,
        NoItems,           // the first page was empty
        Ongoing,           // more pages may follow
        LoadingNextPage,
        NextPageError,
        Completed,         // the last page is in
    };
    Q_ENUM(Status)

    // A page's items; none when the page failed (the caller has already told the user).
    using Fetch = std::function<QFuture<std::optional<QList<MediaPost>>>(int key)>;

    explicit CinemaPagingController(QObject *parent = nullptr);

    void setFetch(Fetch fetch) { _fetch = std::move(fetch); }
    CinemaCardListModel *items() { return &_items; }
    Status status() const { return _status; }
    int nextKey() const { return _nextKey; }

    // Asks for the first page once.
    Q_INVOKABLE void start();
    // The grid built the card at `index`.
    Q_INVOKABLE void itemShown(int index);
    // Asks again for the page that failed.
    Q_INVOKABLE void retry();
    // Answers arriving later change nothing.
    void stop();

signals:
    void statusChanged();

private:
    void request(int key);
    void setStatus(Status status);

    CinemaCardListModel _items;
    Fetch _fetch;
    Status _status = Idle;
    int _nextKey = 0;
    bool _stopped = false;
};
