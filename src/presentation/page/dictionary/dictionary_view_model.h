#pragma once

#include "core/models/dictionary_steam.h"
#include "core/models/saved_word_category.h"
#include "presentation/base/view_model.h"
#include "presentation/page/dictionary/dictionary_data.h"

#include <QFuture>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DictionaryRepository;
class LeitnerRepository;

// The dictionary screen: type-ahead over the offline word forms, the server's
// full entry of a picked form, and saving it to the Leitner box or to categories.
class DictionaryViewModel : public ViewModel<DictionaryData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    // The suggestions of `suggestionsText` as {text, entryId (or null), entryText}.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QString suggestionsText READ suggestionsText NOTIFY suggestionsChanged)
    // Why the last search failed; "" when it did not.
    Q_PROPERTY(QString suggestionsError READ suggestionsError NOTIFY suggestionsChanged)
    // The suggestion drawn as chosen, the one Return picks: as soon as suggestions come, the
    // typed word's own row or else the first, moved by the arrow keys; -1 while there are none.
    Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightedChanged)

public:
    DictionaryViewModel(std::shared_ptr<DictionaryRepository> dictionaryRepository,
                        std::shared_ptr<LeitnerRepository> leitnerRepository, QObject *parent = nullptr);

    Q_INVOKABLE void init() {}

    QFuture<QList<DictionarySteam>> searchSteam(const QString &text);
    // Searches for the field's text and publishes its suggestions (at once while the dictionary's
    // index is in use, once it is ready otherwise).
    Q_INVOKABLE void search(const QString &text);
    // Loads the entry; only the latest request's answer is shown.
    QFuture<void> getWord(qint64 entryId);
    // A picked suggestion: loads its entry when it has one; a form without
    // an entry id only fills the field.
    Q_INVOKABLE void pick(const QVariant &entryId, const QString &text);
    // True when stored; a refused write shows the error snack bar.
    QFuture<bool> addWordToLeitner(const DictionaryEntry &entry);
    QFuture<bool> addWordToSavedWords(const QList<qint64> &categoryKeys, const DictionaryEntry &entry);
    QList<std::shared_ptr<SavedWordCategory>> getSavedWordCategories();

    // For QML, where entries travel in their JSON form; the categories as {key, name,
    // rightToLeft (the name's own direction)}.
    Q_INVOKABLE void addEntryToLeitner(const QVariantMap &entry);
    Q_INVOKABLE void addEntryToSavedWords(const QVariantList &categoryKeys, const QVariantMap &entry);
    Q_INVOKABLE QVariantList savedWordCategories();

    // Moves the highlight by `step` rows, kept on the list.
    Q_INVOKABLE void moveHighlight(int step);
    // The highlighted suggestion's row; an empty map when none is.
    Q_INVOKABLE QVariantMap highlightedSuggestion() const;
    // The row drawn as chosen when suggestions come: the one whose text is the typed word
    // (ignoring case), else the first; -1 for none.
    static int chosenRow(const QVariantList &rows, const QString &typed);

    QVariantList suggestions() const { return _suggestions; }
    int highlighted() const { return _highlighted; }
    QString suggestionsText() const { return _suggestionsText; }
    QString suggestionsError() const { return _suggestionsError; }

signals:
    void suggestionsChanged();
    void highlightedChanged();

private:
    void _updateState(bool isLoading, const std::optional<DictionaryEntry> &dictionaryEntry = std::nullopt);
    void _setHighlighted(int row);

    std::shared_ptr<DictionaryRepository> _dictionaryRepository;
    std::shared_ptr<LeitnerRepository> _leitnerRepository;
    QVariantList _suggestions;
    QString _suggestionsText;
    QString _suggestionsError;
    int _highlighted = -1;
    quint64 _wordSerial = 0;
    quint64 _searchSerial = 0;
};
