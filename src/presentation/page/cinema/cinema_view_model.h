#pragma once

#include "cinema_data.h"
#include "cinema_paging_controller.h"
#include "core/models/download_link.h"
#include "core/models/result.h"
#include "core/models/vesk_subtitle.h"
#include "presentation/base/view_model.h"

#include <QFuture>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AnalyticService;
class ArtDialogKey;
class CinemaRepository;
class MakhzanRepository;

// The view model of every catalogue page (home, category, search, details):
// each page gets a fresh one seeded with the record it was handed. Only the
// newest request of a kind is applied; after dispose nothing is applied, shown
// or opened, so leaving a page under its loading overlay is safe.
class CinemaViewModel : public ViewModel<CinemaData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    // The home rows, as card maps (CinemaFormat::card), in the record's order.
    // They change only with the five lists: a selection or the loading flag
    // leaves them, so the home keeps its rows and where they were scrolled.
    Q_PROPERTY(QVariantList movieCards READ movieCards NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList seriesCards READ seriesCards NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList musicCards READ musicCards NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList storyCards READ storyCards NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList demoCards READ demoCards NOTIFY rowsChanged)
    Q_PROPERTY(QString categoryTitle READ categoryTitle NOTIFY stateDataChanged)
    // The selected item as the details page shows it (CinemaFormat::details).
    Q_PROPERTY(QVariantMap details READ details NOTIFY stateDataChanged)
    Q_PROPERTY(CinemaPagingController *pagingController READ pagingController CONSTANT)
    Q_PROPERTY(CinemaCardListModel *searchResults READ searchResults CONSTANT)
    // A search answer is in (the page's search result is present).
    Q_PROPERTY(bool hasSearchResult READ hasSearchResult NOTIFY searchChanged)
    Q_PROPERTY(bool searchFoundNothing READ searchFoundNothing NOTIFY searchChanged)
    // The video choices of the open choice dialog: {text} per link.
    Q_PROPERTY(QVariantList videoChoices READ videoChoices NOTIFY videoChoicesChanged)
    // The page's component for the choice dialog's link buttons.
    Q_PROPERTY(QObject *videoChoiceComponent READ videoChoiceComponent WRITE setVideoChoiceComponent NOTIFY videoChoicesChanged)

public:
    // Opens a location with a route extra; the router by default.
    using Navigate = std::function<void(const QString &location, const QVariant &extra)>;

    CinemaViewModel(std::shared_ptr<CinemaRepository> cinemaRepository,
                    std::shared_ptr<MakhzanRepository> makhzanRepository,
                    std::shared_ptr<AnalyticService> analyticService, QString imageHost,
                    CinemaData initial = {}, QObject *parent = nullptr);
    ~CinemaViewModel() override;

    void setNavigate(Navigate navigate) { _navigate = std::move(navigate); }

    Q_INVOKABLE void init();
    QFuture<void> updateList();
    void onSelectCinemaMediaPost(const MediaPost &post);
    // Named values left out keep the record's; isEmpty follows the result.
    struct Update
    {
        std::optional<bool> isLoading;
        std::optional<QList<MediaPost>> movies, series, musics, stories, demos;
        std::optional<MediaPost> selectedItem;
        std::optional<EpisodeContentType> selectedCategory;
        std::optional<QString> searchedText;
    };

    // The category page's page request; none when it failed (the error dialog is shown).
    QFuture<std::optional<QList<MediaPost>>> getCategoryItems(EpisodeContentType type, int page);
    // The repository's result; a superseded search's result comes back with no
    // effect on the page (no dialog, loading left to the newest).
    QFuture<Result<QList<MediaPost>>> onSearch(const QString &text);

    QFuture<void> onSubtitleSelect(const VeskSubtitle &subtitle);
    QFuture<void> showSelectVideoQualityDialog(const VeskSubtitle &subtitle);
    QFuture<std::optional<DownloadLink>> showSelectVideoDialog(const QList<DownloadLink> &links,
                                                                const VeskSubtitle &subtitle);
    void goToPlayerScreen(const std::optional<QString> &backgroundImage, const QString &title,
                          const QString &subtitleId, const std::optional<QString> &videoUrl);
    // "/player" with "subtitleId", "movieTitle", "videoUrl", "backgroundImage";
    // an absent value is its key alone.
    static QString playerLocation(const QString &subtitleId, const QString &title,
                                  const std::optional<QString> &videoUrl,
                                  const std::optional<QString> &backgroundImage);

    // Page actions: each publishes the selection, then opens its page with the
    // record after the current frame (also when the selection is unchanged).
    Q_INVOKABLE void openSearch(const QString &text);
    Q_INVOKABLE void openCategory(int categoryCode);
    Q_INVOKABLE void openDetails(const QVariant &post);
    Q_INVOKABLE void refresh() { updateList(); }
    Q_INVOKABLE void startCategoryPaging() { _pagingController->start(); }
    Q_INVOKABLE void search(const QString &text) { runSearch(text); }
    // The search page's search: clears the shown result, then keeps the answer
    // unless a newer search has started meanwhile. Completes when it is handled.
    QFuture<void> runSearch(const QString &text);
    Q_INVOKABLE void selectSubtitle(const QVariant &subtitle);
    Q_INVOKABLE void chooseVideo(int index);
    Q_INVOKABLE static int gridColumns(qreal width);

    QVariantList movieCards() const;
    QVariantList seriesCards() const;
    QVariantList musicCards() const;
    QVariantList storyCards() const;
    QVariantList demoCards() const;
    QString categoryTitle() const;
    QVariantMap details() const;
    CinemaPagingController *pagingController() const { return _pagingController; }
    CinemaCardListModel *searchResults() const { return _searchResults; }
    bool hasSearchResult() const { return _searchResult.has_value(); }
    bool searchFoundNothing() const;
    const std::optional<Result<QList<MediaPost>>> &searchResult() const { return _searchResult; }
    QVariantList videoChoices() const;
    QObject *videoChoiceComponent() const { return _videoChoiceComponent; }
    void setVideoChoiceComponent(QObject *component);

signals:
    void rowsChanged();
    void searchChanged();
    void videoChoicesChanged();

protected:
    void onDispose() override;

private:
    void _updateState(const Update &update);
    void openAfterFrame(const QString &name);
    void goToPlayerWithoutVideo(const VeskSubtitle &subtitle);
    void applySearch(const Result<QList<MediaPost>> &result);
    void _checkRows();

    std::shared_ptr<CinemaRepository> _cinemaRepository;
    std::shared_ptr<MakhzanRepository> _makhzanRepository;
    std::shared_ptr<AnalyticService> _analyticService;
    QString _imageHost;
    Navigate _navigate;
    CinemaPagingController *_pagingController;
    CinemaCardListModel *_searchResults;
    std::optional<Result<QList<MediaPost>>> _searchResult;
    int _homeSerial = 0;
    int _searchSerial = 0;
    int _pageSearchSerial = 0;
    QList<DownloadLink> _videoChoices;
    std::optional<DownloadLink> _chosenLink;
    std::shared_ptr<ArtDialogKey> _choiceDialog;
    QPointer<QObject> _videoChoiceComponent;
    // The five lists the rows were last told for.
    std::array<QList<MediaPost>, 5> _rows;
};
