/*
 * A read-only, frameless, transparent text browser that serves as an HTML label. Links are
 * reported through LinkClicked instead of being followed, SetCaption centres every block, and
 * images come only from the ImageNeeded callback.
 */
#include "dialogs/HtmlLabel.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

HtmlLabel::HtmlLabel(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    // Because setOpenLinks is off, a click only emits LinkClicked with the URL as text, and the
    // receiver decides what happens.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { emit LinkClicked(url.toString()); });
}

void HtmlLabel::SetCaption(const QString& html)
{
    m_caption = html;
    setHtml(html);
    // setHtml replaces the whole document, so the centring has to follow it and covers every block
    // of the new text.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
}

QVariant HtmlLabel::loadResource(int type, const QUrl& name)
{
    // With no ImageNeeded set, or a null image returned, the image stays empty.
    if (type == QTextDocument::ImageResource && ImageNeeded) {
        const QImage image = ImageNeeded(name.toString());
        if (!image.isNull())
            return image;
    }
    // Nothing else is loaded: the label never reads files named in its text.
    return {};
}
