/*
 * Tests the codec that turns a list of document-template metadata entries into a versioned JSON
 * text and back, and the two helpers that read or replace the variable mappings stored for one
 * template. Encoding must give one compact text with a fixed key order, and decoding it must give
 * back an equal list. Decoding treats absent, blank, truncated or wrongly shaped text as an empty
 * list, but drops a badly typed entry or mapping on its own and keeps the rest. The shared
 * `contract` template is what the mapping helpers match against and copy into a newly appended
 * entry.
 */
#include "documents/document_template_metadata.h"

#include "docx_test_support.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

// The mapping helpers take the display name of a new entry from the first field and its id from
// the last, as the appended entry {user_1, path, Договор} below shows.
const DocumentTemplateInfo contract {u("Договор"), u("/docs/document_templates/Договор.docx"),
                                     false, u("user_1")};

TEST(TemplateMetadataCodec, EncodesCompactlyAndReadsBack)
{
    // One entry carries two mappings and the other none, so both a filled and an empty
    // variableMappings object are checked.
    const QList<DocumentTemplateMetadata> list {
        {u("user_1"),
         contract.path,
         u("Договор"),
         {{u("{client_name}"), u("{student_full_name}")}, {u("{fio}"), u("{guardian_full_name}")}}},
        {u("builtin_akt_zanyatiya.docx"),
         u("/docs/document_templates/akt_zanyatiya.docx"),
         u("Акт по занятию"),
         {}},
    };

    const QString text = DocumentTemplateMetadataCodec::encode(list);

    // The text has no whitespace, puts version first, orders each entry's keys as id, path,
    // displayName, variableMappings, writes non-ASCII characters as they are, and still writes an
    // empty mappings object as {}.
    EXPECT_EQ(text,
              u(R"({"version":1,"templates":[{"id":"user_1","path":"/docs/document_templates/)"
                R"(Договор.docx","displayName":"Договор","variableMappings":{"{client_name}":)"
                R"("{student_full_name}","{fio}":"{guardian_full_name}"}},{"id":)"
                R"("builtin_akt_zanyatiya.docx","path":"/docs/document_templates/)"
                R"(akt_zanyatiya.docx","displayName":"Акт по занятию","variableMappings":{}}]})"));
    // Decoding the encoder's own output must give back the same list, mappings included.
    EXPECT_EQ(DocumentTemplateMetadataCodec::decode(text), list);
}

TEST(TemplateMetadataCodec, DamagedTextReadsAsAnEmptyList)
{
    // Inputs, in order: absent text, blanks, truncated JSON, a top-level array, templates as an
    // object, no templates key, a top-level string, and a templates array in which every element
    // is invalid, down to an object whose id is only spaces.
    const std::optional<QString> texts[] = {
        std::nullopt,
        u("   "),
        u("{\"version\":1,\"templates\":[{\"id\""),
        u("[1,2,3]"),
        u("{\"version\":1,\"templates\":{\"id\":\"x\"}}"),
        u("{\"version\":1}"),
        u("\"текст\""),
        u("{\"templates\":[1,\"a\",null,[],{\"id\":\"  \",\"path\":\"p\",\"displayName\":\"d\"}]}"),
    };
    for (const std::optional<QString> &text : texts) {
        // The input is streamed with the failure so that the case which decoded to something is
        // named; an absent input is shown as <absent>.
        EXPECT_TRUE(DocumentTemplateMetadataCodec::decode(text).isEmpty())
            << text.value_or(u("<absent>")).toStdString();
    }
}

TEST(TemplateMetadataCodec, KeepsOnlyMappingsBetweenTokens)
{
    // The id has surrounding spaces, the path is a number, and the mappings mix valid pairs with
    // keys or values that are not brace tokens.
    const QString text = u(R"({"version":1,"templates":[{"id":" user_7 ","path":7,)"
                           R"("displayName":"Акт","variableMappings":{)"
                           R"("ФИО":"{student_full_name}",)"
                           R"("{client_name}":"{student_full_name}",)"
                           R"("{client phone}":"{student_contact}",)"
                           R"("{client_date}":"сегодня",)"
                           R"("{client_city}":null,)"
                           R"("{client_topic}":"{lesson_topic}"}}]})");

    const QList<DocumentTemplateMetadata> decoded = DocumentTemplateMetadataCodec::decode(text);

    ASSERT_EQ(decoded.size(), 1);
    // Surrounding spaces are trimmed from the id.
    EXPECT_EQ(decoded[0].id, u("user_7"));
    // A number where text belongs is read as its decimal text, unlike an array or object, which
    // invalidates the entry in the next test.
    EXPECT_EQ(decoded[0].path, u("7"));
    // Only {client_name} and {client_topic} survive: ФИО has no braces, {client phone} contains a
    // space, сегодня is not a token, and null is not text.
    EXPECT_EQ(decoded[0].variableMappings,
              DocumentVariableMappings({{u("{client_name}"), u("{student_full_name}")},
                                        {u("{client_topic}"), u("{lesson_topic}")}}));
}

TEST(TemplateMetadataCodec, NestedOrStructuredFieldsNeverReachTheText)
{
    // 200 KB of brackets in one field: deeper than any metadata, so the whole text is damaged.
    const std::string nesting = std::string(100000, '[') + std::string(100000, ']');
    const QString valid = u(R"({"id":"user_1","path":"/t/a.docx","displayName":"А"})");
    const DocumentTemplateMetadata validEntry {u("user_1"), u("/t/a.docx"), u("А"), {}};
    // Each case pairs an input with the list it must decode to. In the second case, a valid entry
    // that comes before the deeply nested one is lost as well, so excessive depth rejects the
    // whole text and not one entry.
    const struct
    {
        QString text;
        QList<DocumentTemplateMetadata> decoded;
    } cases[] = {
        {u(R"({"version":1,"templates":[{"id":"x","path":)") + QString::fromStdString(nesting)
             + u(R"(,"displayName":"d"}]})"),
         {}},
        {u(R"({"version":1,"templates":[)") + valid
             + u(R"(,{"id":"x","path":"p","displayName":"d","variableMappings":{"{a}":)")
             + QString::fromStdString(nesting) + u("}}]}"),
         {}},
        // An array or an object where a text belongs makes its entry invalid; the others stay.
        {u(R"({"version":1,"templates":[{"id":"x","path":{"a":"b"},"displayName":"d"},)") + valid
             + u("]}"),
         {validEntry}},
        {u(R"({"version":1,"templates":[{"id":["x"],"path":"p","displayName":"d"},)") + valid
             + u(R"(,{"id":"y","path":"q","displayName":{}}]})"),
         {validEntry}},
        {u(R"({"version":1,"templates":[{"id":"user_1","path":"/t/a.docx","displayName":"А",)"
           R"("variableMappings":{"{a}":{"v":"{b}"},"{c}":["{d}"],"{e}":"{f}"}}]})"),
         {{u("user_1"), u("/t/a.docx"), u("А"), {{u("{e}"), u("{f}")}}}}},
    };
    // Only the first 120 characters are printed, because the nesting cases are 200 000 characters
    // long.
    for (const auto &c : cases)
        EXPECT_EQ(DocumentTemplateMetadataCodec::decode(c.text), c.decoded)
            << c.text.left(120).toStdString();
}

TEST(TemplateMetadataMappings, ReadAndUpdateByTemplatePath)
{
    const DocumentVariableMappings first {{u("{client_name}"), u("{student_full_name}")}};
    const DocumentVariableMappings second {{u("{fio}"), u("{guardian_full_name}")}};

    // Absent or unparsable stored text yields no mappings rather than an error.
    EXPECT_TRUE(documentMappingsForTemplate(std::nullopt, contract).isEmpty());
    EXPECT_TRUE(documentMappingsForTemplate(u("не JSON"), contract).isEmpty());

    // No entry yet: one is appended with the template's id, path and name.
    const QString added = updateDocumentMappingsForTemplate(u("не JSON"), contract, first);
    // Text that is not JSON decodes as an empty list, so the result holds only the new entry.
    EXPECT_EQ(DocumentTemplateMetadataCodec::decode(added),
              QList<DocumentTemplateMetadata>({{u("user_1"), contract.path, u("Договор"), first}}));
    EXPECT_EQ(documentMappingsForTemplate(added, contract), first);

    // An existing entry keeps its id and name; other templates are untouched.
    const QList<DocumentTemplateMetadata> stored {
        {u("other"), u("/docs/document_templates/Акт.docx"), u("Акт"), first},
        {u("user_old"), contract.path, u("Старое имя"), first},
    };
    // The stored entry is matched by path: its id user_old differs from the contract's user_1 and
    // it is still the one updated.
    const QString updated = updateDocumentMappingsForTemplate(
        DocumentTemplateMetadataCodec::encode(stored), contract, second);
    // Entry order is kept, the unrelated entry is unchanged, and only the matched entry's mappings
    // are replaced.
    EXPECT_EQ(DocumentTemplateMetadataCodec::decode(updated),
              QList<DocumentTemplateMetadata>(
                  {stored[0], {u("user_old"), contract.path, u("Старое имя"), second}}));
    EXPECT_EQ(documentMappingsForTemplate(updated, contract), second);
}

} // namespace
} // namespace kalinor::test
