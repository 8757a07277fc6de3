/*
 * A check box whose caption is rich text. The style draws only the indicator, and a QTextDocument
 * holding the HTML is laid out and painted to its right, starting at CaptionLeft. SetHtmlCaption
 * and font or style changes refresh the document, whose size sizeHint measures.
 */
#include "dialogs/HtmlCheckBox.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

HtmlCheckBox::HtmlCheckBox(QWidget* parent) : QCheckBox(parent)
{
    // Without a margin, the document's top left sits exactly at the caption origin used for
    // painting and sizing.
    m_document.setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HtmlCheckBox::SetHtmlCaption(const QString& html)
{
    m_html = html;
    // The plain text keeps the box accessible and searchable by its caption;
    // it is never painted.
    setAccessibleName(PlainCaption());
    UpdateDocument();
}

QString HtmlCheckBox::PlainCaption() const
{
    QTextDocument doc;
    doc.setHtml(m_html);
    return doc.toPlainText().simplified();
}

void HtmlCheckBox::UpdateDocument()
{
    m_document.setDefaultFont(font());
    m_document.setHtml(m_html);
    // A width of -1 leaves lines unwrapped, so the document's size is its natural width, which
    // sizeHint reports.
    m_document.setTextWidth(-1);
    updateGeometry();
    update();
}

void HtmlCheckBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateDocument();
    QCheckBox::changeEvent(event);
}

QRect HtmlCheckBox::IndicatorRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text is cleared so the style measures and draws only the indicator, not a caption of its
    // own.
    option.text.clear();
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // The indicator stands beside the first line of the caption.
    const int lineHeight = fontMetrics().height();
    // Example: a line height of 16 and an indicator 13 high give a top of 1; a taller indicator
    // starts at 0.
    return QRect(0, std::max(0, (lineHeight - h) / 2), w, h);
}

int HtmlCheckBox::CaptionLeft() const
{
    return IndicatorRect().width() + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QSize HtmlCheckBox::sizeHint() const
{
    const QSizeF doc = m_document.size();
    const int h = std::max(IndicatorRect().bottom() + 1, int(std::ceil(doc.height())));
    // Two spare pixels leave room for the focus frame, which reaches one pixel left of the caption
    // and one pixel beyond it.
    return QSize(CaptionLeft() + int(std::ceil(doc.width())) + 2, h);
}

QSize HtmlCheckBox::minimumSizeHint() const { return sizeHint(); }

// A click anywhere in the widget, caption included, toggles the box.
bool HtmlCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void HtmlCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.rect = IndicatorRect();
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);

    painter.translate(CaptionLeft(), 0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The caption takes the window text colour of the active or disabled group, not the palette's
    // Text role.
    context.palette.setColor(
        QPalette::Text, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    m_document.documentLayout()->draw(&painter, context);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            QRect(-1, 0, int(std::ceil(m_document.size().width())) + 2, int(std::ceil(m_document.size().height())));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
