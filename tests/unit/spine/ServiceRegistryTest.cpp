/*
 * Tests ServiceRegistry, which keys each entry by type plus an optional name. The first
 * registration under a key wins, and a later one is refused and reports false. Unknown keys give
 * nullptr or an empty optional from the lookup methods, but get throws std::logic_error.
 * Properties are replaced on every set. Entries can be removed by name or by instance, which frees
 * the key for reuse. init resets the registry because it is a process-wide singleton shared by all
 * tests.
 */
#include "core/ServiceRegistry.h"

#include <QtTest>

namespace {
// The id field tells instances apart, so tests can see which registration a lookup returned.
struct SubjectViewmodel {
    int id;
};
struct NeverRegistered {};
} // namespace

class ServiceRegistryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ServiceRegistry::instance().reset(); }

    void secondRegistrationUnderSameNameKeepsFirst()
    {
        auto& registry = ServiceRegistry::instance();
        auto first = std::make_shared<SubjectViewmodel>(SubjectViewmodel{1});
        // Returns true when the object is stored. A second attempt under "s1" returns false and
        // leaves id 1 in place.
        QVERIFY(registry.registerSingletonSafe(first, QStringLiteral("s1")));
        QVERIFY(!registry.registerSingletonSafe(std::make_shared<SubjectViewmodel>(SubjectViewmodel{2}), QStringLiteral("s1")));
        QCOMPARE(registry.get<SubjectViewmodel>(QStringLiteral("s1")).id, 1);

        // Another name is another key.
        QVERIFY(registry.registerSingletonSafe(std::make_shared<SubjectViewmodel>(SubjectViewmodel{3}), QStringLiteral("s2")));
        QCOMPARE(registry.get<SubjectViewmodel>(QStringLiteral("s2")).id, 3);
        // Named registrations do not fill the unnamed key for the same type.
        QVERIFY(!registry.isRegistered<SubjectViewmodel>());
    }

    void unknownKeyIsNothingForLookupsAndAnErrorForResolve()
    {
        auto& registry = ServiceRegistry::instance();
        // getIfRegistered and getProperty give nullptr or an empty optional for an unknown key.
        // Only get treats a missing key as an error.
        QVERIFY(registry.getIfRegistered<NeverRegistered>() == nullptr);
        QVERIFY(!registry.getProperty<QString>(RegistryProperty::userId).has_value());
        try {
            registry.get<NeverRegistered>(QStringLiteral("kitchen"));
            QFAIL("resolving an unregistered key must throw");
        } catch (const std::logic_error& error) {
            const QString message = QString::fromUtf8(error.what());
            // The error message must name both the type and the key name, so a failed lookup can
            // be traced.
            QVERIFY2(message.contains(QStringLiteral("NeverRegistered")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("kitchen")), qPrintable(message));
        }
    }

    void setPropertyReplacesTheValue()
    {
        auto& registry = ServiceRegistry::instance();
        registry.setProperty(QStringLiteral("u-1"), RegistryProperty::userId);
        // A second setProperty replaces the first value instead of being refused like a second
        // registerSingletonSafe.
        registry.setProperty(QStringLiteral("u-2"), RegistryProperty::userId);
        QCOMPARE(registry.getProperty<QString>(RegistryProperty::userId).value(), QStringLiteral("u-2"));
        // get<QString> with a property key reads the same stored value as getProperty.
        QCOMPARE(registry.get<QString>(RegistryProperty::userId), QStringLiteral("u-2"));
        // Pins the key text exactly as it stands.
        QCOMPARE(RegistryProperty::defaultSubject, QStringLiteral("degaultSubject"));
    }

    void unregisterByNameAndByInstance()
    {
        auto& registry = ServiceRegistry::instance();
        auto a = std::make_shared<SubjectViewmodel>(SubjectViewmodel{1});
        auto b = std::make_shared<SubjectViewmodel>(SubjectViewmodel{2});
        registry.registerSingletonSafe(a, QStringLiteral("a"));
        registry.registerSingletonSafe(b, QStringLiteral("b"));
        // Removal by type and name.
        registry.unregister<SubjectViewmodel>(QStringLiteral("a"));
        // Removal by raw instance pointer finds b under its name "b" without being told the key.
        registry.unregisterInstance(b.get());
        QVERIFY(!registry.isRegistered<SubjectViewmodel>(QStringLiteral("a")));
        QVERIFY(!registry.isRegistered<SubjectViewmodel>(QStringLiteral("b")));
        // A freed key takes a new registration.
        QVERIFY(registry.registerSingletonSafe(b, QStringLiteral("a")));
    }
};

QTEST_GUILESS_MAIN(ServiceRegistryTest)
#include "ServiceRegistryTest.moc"
