#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

// Mutates valid publications on their parsed JSON, so that most results are still envelopes the
// receive path routes and their payloads reach the record decoders: keys dropped, values of another
// type, numbers out of range, huge texts, deep nesting, unknown or differently written names, wrong
// senders and times. A small share gets the byte-level mutations of a plain fuzzer instead.
//
// The result is the bytes as a camera unit puts them on the wire (the codec's one byte per
// character, two for characters above 0xFF).
class EnvelopeMutator {
public:
    using Json = nlohmann::ordered_json;

    EnvelopeMutator(QRandomGenerator& random, QList<Json> seeds);

    // One mutated publication of the seed.
    QByteArray mutate(const Json& seed);
    // How many results came from the byte-level mutations.
    int byteMutations() const { return m_byteMutations; }

    // The size of a huge text and the depth of deep nesting.
    static constexpr int kHugeTextSize = 100 * 1024;
    static constexpr int kDeepNesting = 10000;

private:
    // A value the JSON tree cannot hold (1e999, nesting deeper than a tree copy should take): a
    // marker text in the tree, replaced by the raw token once the tree is written out.
    Json raw(QByteArray token);
    QByteArray write(const Json& envelope);

    void mutateData(Json& envelope);
    void mutateEnvelope(Json& envelope);
    Json otherType(const Json& value);
    Json outOfRangeNumber();
    Json variantOfName(const Json& value);
    Json deepValue();
    QByteArray mutateBytes(QByteArray input);

    QRandomGenerator& m_random;
    QList<Json> m_seeds;
    QList<QByteArray> m_rawTokens;
    int m_byteMutations = 0;
};
