#pragma once

#include "domain/tutor_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kalinor {

// Picks one student by typing: suggestions from searchStudents (at most 20, best first) float
// over the form under the field (over it when the window has no room below); choosing one fills the
// field with the full name. When a create action is set and nothing matches exactly, a button
// "Создать ученика «…»" appears under the field. Object names: the line edit carries the field's
// key; the suggestion list is "<key>-suggestions", the create button "<key>-create", the clear
// button "<key>-clear".
class StudentSearchField : public QWidget
{
    Q_OBJECT

public:
    StudentSearchField(const QString &key, QList<Student> students,
                       QHash<QString, QStringList> extraTerms = {}, QWidget *parent = nullptr);
    ~StudentSearchField() override;

    // The create action, called with the trimmed query; none hides the button for good.
    void setCreateAction(std::function<void(const QString &)> create);

    void setStudents(QList<Student> students);
    // Selects a student (or none) and shows its full name.
    void setSelectedStudent(const std::optional<QString> &studentId);
    std::optional<QString> selectedStudentId() const;

    QString text() const;
    QLineEdit *edit() const { return m_edit; }

    // Valid when a student of the list has the selected id and a full name equal to the text;
    // otherwise shows "Выберите ученика или создайте нового" and returns false.
    bool validate();

    void setFieldEnabled(bool enabled);

Q_SIGNALS:
    // A suggestion was chosen.
    void studentSelected(const Student &student);
    // The text was edited or cleared (with the empty text).
    void textEdited(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshSuggestions();
    void choose(const Student &student);
    void showSuggestions(bool show);
    void placeSuggestions();
    void moveHighlight(int step);
    void updateActions();
    void clearChoice();
    void setError(const QString &error);
    bool hasExactMatch() const;

    QList<Student> m_students;
    QHash<QString, QStringList> m_extraTerms;
    std::optional<QString> m_selected;
    std::function<void(const QString &)> m_create;
    QLineEdit *m_edit;
    QListWidget *m_suggestions;
    QPushButton *m_createButton;
    QToolButton *m_clear;
    QLabel *m_error;
    QList<Student> m_offered;
    bool m_enabled = true;
};

} // namespace kalinor
