#pragma once

#include "student_service_terms.h"
#include "ui/kit/info_card.h"

class QLabel;
class QVBoxLayout;

namespace kalinor {

class CheckBox;
class SegmentedButton;
class SwitchToggle;
class TextField;

// One catalogue service in the student's services editor: a check box with the service's
// name, under it the catalogue terms or "Услуга в архиве".
// While ticked: the switch "Индивидуальная цена" (then the mode and the price field) and the
// discount choice (then its field). Every control updates the kept terms at once; unticking
// only hides the terms, so ticking again brings them back as they were.
// Object names (by the service's id): "service-<id>" (the card), "service-<id>-check",
// "service-<id>-terms", "service-<id>-individual", "service-<id>-mode" (options "hourly",
// "fixed"), "service-<id>-price" (the line edit), "service-<id>-discount" (options "none",
// "percent", "fixed"), "service-<id>-discount-value" (the line edit).
class StudentServiceCard : public InfoCard
{
public:
    explicit StudentServiceCard(const StudentServiceEntry &entry, QWidget *parent = nullptr);

    // The service with the terms as they stand now.
    const StudentServiceEntry &entry() const { return m_entry; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString name(const char *suffix) const;
    void buildDetails();
    void refresh();
    // Puts a new number field in place of `field` (none at first) under the label the choices
    // give it, holding `text`, and after `before` in the keyboard's order.
    void replaceField(TextField *&field, const QString &label, const char *suffix,
                      const QString &text, QWidget *before, QString StudentServiceTerms::*kept);

    StudentServiceEntry m_entry;
    CheckBox *m_check;
    QWidget *m_details = nullptr;
    QVBoxLayout *m_detailsColumn = nullptr;
    SwitchToggle *m_individual = nullptr;
    SegmentedButton *m_mode = nullptr;
    TextField *m_price = nullptr;
    SegmentedButton *m_discount = nullptr;
    TextField *m_discountValue = nullptr;
};

// The catalogue terms of a service: "60 мин · 1 500 ₽/час" or "45 мин · 1 800 ₽ за
// занятие".
QString catalogueTermsText(const TeachingService &service);

} // namespace kalinor
