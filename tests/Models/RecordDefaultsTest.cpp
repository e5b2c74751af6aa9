#include "Models/POSSchema.h"
#include "Persistence/EntityDescriptor.h"
#include "Persistence/Record.h"

#include <gtest/gtest.h>

// A file written before a field existed reads the field's declared default; a record made in
// memory starts with its member's default. The two must agree for every field of every type.
TEST(RecordDefaults, DeclaredDefaultsMatchInMemoryDefaultsForEveryRecordType)
{
    const Schema& schema = POSSchema::all();
    ASSERT_EQ(schema.entities.size(), 24u); // the shop's 23 and the sign-in lock-outs
    for (const EntityDescriptor* e : schema.entities) {
        std::unique_ptr<Record> blank = e->make();
        ASSERT_TRUE(blank);
        EXPECT_EQ(&blank->entity(), e);
        for (const AttributeDescriptor& a : e->attributes) {
            const Value v = a.get(*blank);
            const std::string where = (e->name + QLatin1Char('.') + a.name).toStdString();
            if (!std::holds_alternative<std::monostate>(a.defaultValue)) {
                EXPECT_TRUE(ValueOps::same(v, a.defaultValue)) << where;
                continue;
            }
            if (a.optional) {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(v)) << where;
                continue;
            }
            switch (a.type) {
            case AttrType::Text:
                ASSERT_TRUE(std::holds_alternative<QString>(v)) << where;
                EXPECT_TRUE(std::get<QString>(v).isEmpty()) << where;
                break;
            case AttrType::Double:
                EXPECT_TRUE(ValueOps::same(v, Value(0.0))) << where;
                break;
            case AttrType::Integer:
                EXPECT_TRUE(ValueOps::same(v, Value(qint64(0)))) << where;
                break;
            case AttrType::Boolean:
                EXPECT_TRUE(ValueOps::same(v, Value(false))) << where;
                break;
            case AttrType::Uuid:
            case AttrType::Date:
            case AttrType::Data:
                break; // set by the initialiser (a new identity, "now") or empty bytes
            }
        }
    }
}

TEST(RecordDefaults, EveryRecordTypeHasAnIdentityFirst)
{
    for (const EntityDescriptor* e : POSSchema::all().entities) {
        ASSERT_FALSE(e->attributes.empty()) << e->name.toStdString();
        EXPECT_EQ(e->attributes.front().name, QStringLiteral("id")) << e->name.toStdString();
        EXPECT_EQ(e->attributes.front().type, AttrType::Uuid) << e->name.toStdString();
    }
}
