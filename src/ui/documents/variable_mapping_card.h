#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kalinor {

class CollapsibleHeader;
class SelectField;

// The warning card of a template written for another program: "Переменные другого формата: N"
// over "Документ показан ниже. Раскройте только если нужно сопоставление.", folded at start.
// Unfolded it explains the choice and offers, for each foreign token, a drop-down labelled with
// the token that lists every variable of the catalogue as "label · variable" (its list at most
// 260 high). Object names: "docx-preview-unknown" (the card), "docx-preview-unknown-header",
// "docx-preview-map-<token without braces>" (the drop-downs).
class VariableMappingCard : public QWidget
{
    Q_OBJECT

public:
    explicit VariableMappingCard(QWidget *parent = nullptr);

    // Shows these tokens; the card stays folded or unfolded as it was.
    void setTokens(const QStringList &tokens);
    const QStringList &tokens() const { return m_tokens; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    CollapsibleHeader *header() const { return m_header; }
    // The drop-down of a token, or none.
    SelectField *field(const QString &token) const;

Q_SIGNALS:
    // The user chose `variable` for `token`.
    void mappingChosen(const QString &token, const QString &variable);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SelectField *makeField(const QString &token);

    QStringList m_tokens;
    QList<SelectField *> m_fields;
    CollapsibleHeader *m_header;
    QWidget *m_content;
    QVBoxLayout *m_fieldColumn;
};

} // namespace kalinor
