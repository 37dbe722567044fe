#include "notes/NyroNotesView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {
// The editor's glass, with the faint outline that sets it off from the panel.
class EditorSurface : public NyroLiquidSurface {
public:
    using NyroLiquidSurface::NyroLiquidSurface;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        NyroLiquidSurface::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen of width 1 is centred on its path, so the path is moved in by half. On a surface
        // 200 wide it runs from 0.5 to 199.5, and the stroke stays within 0 to 200 instead of
        // being cut at the edge.
        const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(NyroPalette::colour(NyroPalette::Tone::contrast, NyroPalette::isLight(this),
                                          NyroNotesView::outlineOpacity),
                      1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(NyroLiquidSurface::shape(edge, radius()));
    }
};

// File drags belong to the panel's shelf, and a file offers its path as text: the editor takes
// dropped text only, and pastes a file only when its program offers real text with it. Plain text,
// laid out paragraph by paragraph in each one's own direction: an Arabic line lines up at the right,
// a Latin one at the left, in a note of any language (the plain-text editor's layout has one
// direction and alignment for the whole note).
class NoteEditor : public QTextEdit {
public:
    explicit NoteEditor(QWidget *parent) : QTextEdit(parent)
    {
        setAcceptRichText(false);
        setAutoFormatting(QTextEdit::AutoNone);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return source && source->hasText() && !source->hasUrls();
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source || (source->hasUrls() && !source->hasFormat(QStringLiteral("text/plain"))))
            return;
        // Text only, whatever else the source offers (a web page's HTML keeps no styling here).
        insertPlainText(source->text());
    }
};
} // namespace

NyroNotesView::NyroNotesView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    header->addWidget(new NyroSectionHeading(QStringLiteral("Quick Notes"),
                                             QStringLiteral("Type an idea. It's saved automatically on this Mac."),
                                             this));
    header->addStretch(1);
    auto *saved = new NyroTextLabel(QString(), NyroFonts::system(9, QFont::Bold, 1.1), NyroPalette::Tone::gold, 1.0,
                                    this);
    saved->setKey(QStringLiteral("AUTOSAVED"));
    header->addWidget(saved);
    column->addLayout(header);

    auto *surface = new EditorSurface(editorRadius, false, this);
    auto *inside = new QVBoxLayout(surface);
    inside->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
    m_editor = new NoteEditor(surface);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(NyroFonts::system(editorTextSize));
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setPlaceholderText(NyroLanguage::text(placeholderKey));
    NyroScrollColumn::slimScrollBar(m_editor);
    inside->addWidget(m_editor);
    column->addWidget(surface, 1);

    showStoredNote();
    refreshColours();
    connect(m_editor->document(), &QTextDocument::contentsChange, this, &NyroNotesView::takeEdit);
    connect(m_store, &NyroStore::noteChanged, this, &NyroNotesView::showStoredNote);
}

// Each edit is applied to a copy of the note kept here instead of reading the whole document back
// per keystroke, which is what makes a note of a megabyte slow to type in.
void NyroNotesView::takeEdit(int position, int removed, int added)
{
    // Set while showStoredNote() fills the editor; m_text already holds that note.
    if (m_handingOver)
        return;
    QTextDocument *document = m_editor->document();
    const int length = document->characterCount() - 1; // without the document's closing separator
    // The reported count can include the closing separator, which a cursor cannot select past, so
    // the end is held to the real length. Typing "s" after "cat" gives position 3, added 1, length
    // 4 and end 4.
    const int end = qMin(position + added, length);
    // A reported range that does not fit the copy cannot be applied to it, so the whole text is
    // read back. With "cat" held, a change at 0 that removes 4 goes past its 3 characters and ends
    // up here.
    if (position < 0 || position > end || position + removed > m_text.size()) {
        m_text = m_editor->toPlainText();
    } else {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QString inserted = cursor.selectedText();
        // selectedText() marks breaks with Unicode separators, while the note uses '\n'. Each is
        // swapped one for one, so the length check below still holds.
        for (QChar &c : inserted) {
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
                c = u'\n';
        }
        m_text.replace(position, removed, inserted);
        // A length that differs from the document's shows that the copy has drifted, and reading
        // everything back repairs it before the store sees it.
        if (m_text.size() != length)
            m_text = m_editor->toPlainText();
    }
    // If setNote() emits noteChanged at once, showStoredNote() must return early, or the text
    // could be set again in the middle of an edit.
    m_handingOver = true;
    m_store->setNote(m_text);
    m_handingOver = false;
}

void NyroNotesView::showStoredNote()
{
    if (m_handingOver)
        return;
    const QString note = m_store->note();
    // setPlainText() resets the cursor and clears the undo history, so it is skipped when the
    // editor already holds this note.
    if (m_text == note)
        return;
    m_text = note;
    m_handingOver = true;
    m_editor->setPlainText(note);
    m_handingOver = false;
}

void NyroNotesView::refreshColours()
{
    const bool light = NyroPalette::isLight(this);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, NyroPalette::colour(NyroPalette::Tone::ivory, light));
    // A transparent base leaves the glass visible behind the text. Selected text keeps the normal
    // text colour, with only the translucent gold marking it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, NyroPalette::alpha(NyroPalette::gold(), 0.45));
    palette.setColor(QPalette::HighlightedText, NyroPalette::colour(NyroPalette::Tone::ivory, light));
    m_editor->setPalette(palette);
}

void NyroNotesView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshColours();
    if (event->type() == QEvent::LanguageChange)
        m_editor->setPlaceholderText(NyroLanguage::text(placeholderKey));
    QWidget::changeEvent(event);
}
