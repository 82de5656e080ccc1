#pragma once

#include "documents/document_preview.h"

#include <QScrollArea>

class QTextDocument;
class QTextEdit;

namespace kalinor {

// Lays a Word preview out as rich text: each paragraph one block of styled spans (the runs'
// bold, italic, underline and size, kept to 9...22 pixels with 12 for a run without a size,
// near-black Roboto, line height 1.35, 9 below), an empty paragraph a 12 high gap, and a table a
// grid whose rows all have as many cells as the longest one (cells padded 8, 12 below). The run
// texts go in as plain text, never as markup.
void fillPreviewDocument(QTextDocument &document, const DocumentPreviewData &data);

// A white page, at most 690 wide and at least 780 high with margins of 54 at the sides and 58
// at the top and bottom and a soft shadow, centred on a light grey ground that scrolls. Its
// text can be selected with the mouse and the keyboard and copied.
// Object names: "docx-preview-sheet" (the sheet) and "docx-preview-text" (the page's text).
class DocumentSheet : public QScrollArea
{
    Q_OBJECT

public:
    explicit DocumentSheet(QWidget *parent = nullptr);

    void setData(const DocumentPreviewData &data);
    QTextDocument *document() const;
    // Where the page is, in the coordinates of the scrolled canvas.
    QRect pageRect() const;

    // The height it asks for; it takes whatever height it is given and scrolls the page in it.
    void setPreferredHeight(int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePage();

    QWidget *m_canvas;
    QTextEdit *m_text;
    int m_preferredHeight = 240;
};

} // namespace kalinor
