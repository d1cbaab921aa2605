#include "widget/video_play/word_tip_style.h"

#include <QRegularExpression>

QColor WordTipStyle::color(int tipType)
{
    switch (tipType) {
    case 0: return QColor(0xFF4CAF50u);
    case 1: return QColor(0xFF448AFFu);
    default: return QColor(0xFFFF9800u);
    }
}

QString WordTipStyle::title(int tipType)
{
    switch (tipType) {
    case 0: return QStringLiteral("Vocabulary");
    case 1: return QStringLiteral("Reference");
    default: return QStringLiteral("Pronunciation");
    }
}

QString WordTipStyle::descriptionHtml(const QString &description)
{
    QString body = description;
    // Qt's rich text honours the dir attribute, not the CSS direction, so both
    // are written.
    body.replace(QStringLiteral("dir=\"rtl\""),
                 QStringLiteral("dir=\"rtl\" style=\"direction:rtl;\""));
    // The text view would fetch these over the network.
    static const QRegularExpression remote(
        QStringLiteral("<(img|link|script|iframe|object|embed|audio|video|source)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    body.remove(remote);
    return QStringLiteral("<html>") + body + QStringLiteral("</html>");
}
