#pragma once

#include "documents/document_variables.h"

#include <QFrame>

class QLabel;

namespace kalinor {

// The card "Живой предпросмотр" of the template editor: the text with the preview values
// applied, selectable; when the text holds unknown variables, "Неизвестные переменные: " and
// their list instead, the card in the error colours.
// Object names: "message-template-preview", its text "message-template-preview-text".
class MessageLivePreview : public QFrame
{
    Q_OBJECT

public:
    explicit MessageLivePreview(QWidget *parent = nullptr);

    // Shows `text` resolved with `values`, or its unknown variables.
    void showText(const QString &text, const DocumentVariableValues &values);
    bool showsUnknown() const { return m_unknown; }

private:
    void restyle();

    QLabel *m_title;
    QLabel *m_text;
    bool m_unknown = false;
};

} // namespace kalinor
