#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A request body read as a JSON object, with typed access by key. Any key that is missing when
// required, or holds the wrong type, refuses the request with 400 and the key's name.
class JsonInput {
public:
    static JsonInput fromBody(const QByteArray& body);

    QString requiredString(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;
    bool requiredBool(const char* key) const;
    std::optional<bool> optionalBool(const char* key) const;
    std::optional<qint64> optionalInteger(const char* key) const;
    // An absent or null list reads as empty.
    QStringList stringList(const char* key) const;
    bool has(const char* key) const;
    const nlohmann::json& raw() const { return m_value; }

private:
    explicit JsonInput(nlohmann::json value)
        : m_value(std::move(value))
    { }
    const nlohmann::json* find(const char* key) const;

    nlohmann::json m_value;
};
