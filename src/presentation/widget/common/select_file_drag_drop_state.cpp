/*
 * Turns a drop or a file dialog's choice into one selected path and announces it. Both routes
 * store the path and emit selectedPathChanged(), but a drop emits selected() only for an existing
 * file, while a dialog's choice is announced without that check.
 */
#include "select_file_drag_drop_state.h"

#include <QDebug>
#include <QFileInfo>

void SelectFileDragDropState::setDragging(bool value)
{
    if (_dragging == value)
        return;
    _dragging = value;
    emit draggingChanged();
}

QStringList SelectFileDragDropState::nameFilters() const
{
    // Dialogs match patterns case for case; each letter of an extension is
    // offered in both cases, so Film.SRT and MVI_0001.MOV are listed as well.
    QStringList patterns;
    for (const QString &ext : _allowedExtensions) {
        QString pattern = QStringLiteral("*.");
        for (const QChar c : ext) {
            // Digits have no case and stay plain: srt and mp4 give "Files (*.[sS][rR][tT]
            // *.[mM][pP]4)".
            if (c.toLower() != c.toUpper())
                pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
            else
                pattern += c;
        }
        patterns << pattern;
    }
    return {QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

void SelectFileDragDropState::_select(const QString &path)
{
    _selectedPath = path;
    emit selectedPathChanged();
    // A dropped web link is therefore shown as the selected path, yet never announced as selected.
    if (!path.isEmpty() && QFileInfo::exists(path))
        emit selected(path);
}

void SelectFileDragDropState::dropped(const QList<QUrl> &urls)
{
    setDragging(false);
    if (urls.isEmpty())
        return;
    const QUrl &last = urls.last();
    _select(last.isLocalFile() ? last.toLocalFile() : last.toString());
}

void SelectFileDragDropState::fileChosen(const QUrl &url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // An empty URL from the dialog counts as a cancel and leaves the earlier path in place.
    if (path.isEmpty()) {
        dialogCancelled();
        return;
    }
    _selectedPath = path;
    emit selectedPathChanged();
    emit selected(path);
}

void SelectFileDragDropState::dialogCancelled()
{
    qDebug() << "file select canceled";
}
