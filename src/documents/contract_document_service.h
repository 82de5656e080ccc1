#pragma once

#include "documents/document_variables.h"
#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "domain/tutor_models.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kalinor {

// The one-page PDF contract of a student: a fixed frame (title, date and subject, the parties'
// contacts, signatures) around a body that is the tutor's own contract text with variables, or
// the built-in body when that text is blank.
class ContractDocumentService
{
public:
    // The setting that holds the tutor's contract text.
    static constexpr QLatin1StringView contractTextKey {"document_contract_template"};

    // Generated contracts go to "documents" inside `documentsFolder`.
    explicit ContractDocumentService(QString documentsFolder,
                                     std::shared_ptr<const Clock> clock = systemClock());

    // The starting text an editor offers while the tutor has none of their own: three
    // paragraphs with variables, separated by empty lines.
    static QString defaultContractText();

    // Builds the contract and writes it to `outputPath`, or to the default file when there is
    // none; returns the path written. Nothing is written unless the whole PDF was built; a
    // missing font or a failed write throws Error.
    QString buildContract(const std::optional<QString> &contractText,
                          const std::optional<QString> &outputPath, const Student &student,
                          const TutorProfile &profile) const;
    QByteArray buildContractBytes(const std::optional<QString> &contractText,
                                  const Student &student, const TutorProfile &profile) const;

    // "documents/kalinor_contract_<name>_<YYYYMMDD>.pdf", the folder created when missing.
    QString defaultFile(const Student &student) const;

    // The body paragraphs of a contract text: the values applied, the text split at empty
    // lines, each part trimmed and empty parts dropped.
    static QStringList bodyParagraphs(const QString &contractText,
                                      const DocumentVariableValues &values);

private:
    QString m_documentsFolder;
    std::shared_ptr<const Clock> m_clock;
    DocumentVariableService m_variables;
};

} // namespace kalinor
