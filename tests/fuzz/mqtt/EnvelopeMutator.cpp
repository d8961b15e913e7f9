/*
 * Produces mutated MQTT publications from parsed seed envelopes. About 8 in 100 calls of `mutate`
 * serialize the seed and apply byte-level edits. The others copy the tree and apply one or two
 * edits, most to the data record and about 15 in 100 to the envelope keys. Replacement values come
 * from `otherType`, `outOfRangeNumber`, `variantOfName` and `deepValue`. Values the tree cannot
 * hold are parked by `raw` behind marker strings; `write` splices them in as text and empties the
 * list, so markers never outlive one mutation. Every draw uses the caller's generator, so results
 * repeat for a given seed.
 */
#include "EnvelopeMutator.h"

#include "messaging/CoreMessageType.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/model/ControlMessageSubtype.h"
#include "messaging/model/InfoMessageSubtype.h"
#include "messaging/model/PairingMessageSubtype.h"
#include "messaging/model/RtcMessageSubtype.h"
#include "messaging/model/StatusMessageSubtype.h"

#include <QString>

#include <limits>
#include <string>

namespace {

using Json = EnvelopeMutator::Json;

// `mutateEnvelope` draws indices 1 to 4 only, so its edits never target `data`, which `mutateData`
// handles.
const char* const kEnvelopeKeys[] { "data", "sender", "timestamp", "type", "subtype" };

// Every node of the tree, the root first.
void collect(Json& node, QList<Json*>& nodes)
{
    nodes.append(&node);
    if (node.is_structured()) {
        for (auto& child : node)
            collect(child, nodes);
    }
}

// Appends each wire name of `E` in the order of its table.
template <typename E> void appendNames(QList<const char*>& names)
{
    for (const char* name : WireNames<E>::names)
        names.append(name);
}

// Every subtype name of every type: a name of one type is an unknown name for the others.
const QList<const char*>& allSubtypeNames()
{
    // Built once on the first call; C++ makes that initialization thread-safe.
    static const QList<const char*> names = [] {
        QList<const char*> list;
        appendNames<RtcMessageSubtype>(list);
        appendNames<StatusMessageSubtype>(list);
        appendNames<ControlMessageSubtype>(list);
        appendNames<InfoMessageSubtype>(list);
        appendNames<PairingMessageSubtype>(list);
        return list;
    }();
    return names;
}

// Words of JSON and of the envelope for the byte-level mutations.
const QList<QByteArray>& dictionary()
{
    // The last entries add bytes outside ASCII, and `\xFF` never occurs in valid UTF-8.
    static const QList<QByteArray> words { "{", "}", "[", "]", ",", ":", "\"", "null", "true", "1e999", "-1",
        "18446744073709551616", "\"data\"", "\"type\"", "\"subtype\"", "\"STATUS\"", "\"sender\"", "\"timestamp\"",
        "\\u0000", "\xC5\x98", "\xFF", "{}", "[]" };
    return words;
}

} // namespace

// Only a reference to the generator is kept, so it must outlive the mutator, and the caller's own
// draws interleave with the mutator's.
EnvelopeMutator::EnvelopeMutator(QRandomGenerator& random, QList<Json> seeds)
    : m_random(random)
    , m_seeds(std::move(seeds))
{ }

// Example: the first call after a `write` returns the string `@@raw0@@`, the next `@@raw1@@`; the
// index is the token's place in `m_rawTokens`.
Json EnvelopeMutator::raw(QByteArray token)
{
    m_rawTokens.append(std::move(token));
    return "@@raw" + std::to_string(m_rawTokens.size() - 1) + "@@";
}

QByteArray EnvelopeMutator::write(const Json& envelope)
{
    QString text = QString::fromStdString(envelope.dump());
    // The pattern includes the quotes, so the token replaces the whole JSON string and `1e999`
    // ends up as a bare number.
    for (qsizetype i = 0; i < m_rawTokens.size(); ++i)
        text.replace(QStringLiteral("\"@@raw%1@@\"").arg(i), QString::fromLatin1(m_rawTokens[i]));
    // Cleared so that the next mutation numbers its markers from 0 again.
    m_rawTokens.clear();
    return MqttPayloadCodec::encode(text);
}

QByteArray EnvelopeMutator::mutate(const Json& seed)
{
    // Counted so the report can state how many results were byte-level.
    if (m_random.bounded(100) < 8) {
        ++m_byteMutations;
        return mutateBytes(MqttPayloadCodec::encode(QString::fromStdString(seed.dump())));
    }
    Json envelope = seed;
    // One or two edits; each touches the envelope keys with chance 15 in 100 and the data record
    // otherwise.
    const int steps = 1 + int(m_random.bounded(2));
    for (int step = 0; step < steps; ++step) {
        if (m_random.bounded(100) < 15)
            mutateEnvelope(envelope);
        else
            mutateData(envelope);
    }
    return write(envelope);
}

void EnvelopeMutator::mutateData(Json& envelope)
{
    // Only an object has keys to edit; anything else is left as it is.
    if (!envelope.is_object())
        return;
    if (!envelope.contains("data")) {
        // Data where none is expected, of any shape.
        envelope["data"] = m_random.bounded(2) ? Json::object({ { "enable", true } }) : otherType(Json());
        return;
    }
    QList<Json*> nodes;
    // `contains` was checked above, so `operator[]` here finds `data` and inserts nothing.
    collect(envelope["data"], nodes);
    // The node may be the data record itself, in which case the edits below replace the whole
    // record.
    Json& node = *nodes[m_random.bounded(int(nodes.size()))];
    switch (m_random.bounded(10)) {
    case 0: // drop a key of the nearest object
    case 1: {
        QList<Json*> objects;
        for (Json* candidate : nodes) {
            if (candidate->is_object() && !candidate->empty())
                objects.append(candidate);
        }
        // With no object left to shrink, the record is dropped whole.
        if (objects.isEmpty()) {
            envelope.erase("data");
            break;
        }
        Json& object = *objects[m_random.bounded(int(objects.size()))];
        auto key = object.begin();
        // Draws the index of the key to erase from the object's size.
        std::advance(key, m_random.bounded(int(object.size())));
        object.erase(key);
        break;
    }
    case 2: // a value of another type
    case 3:
        node = otherType(node);
        break;
    case 4: // a number out of range
        node = outOfRangeNumber();
        break;
    case 5: // a name written otherwise, or unknown
        node = variantOfName(node);
        break;
    case 6: // a key nobody knows, which readers ignore
        if (node.is_object())
            node["unexpected" + std::to_string(m_random.bounded(3))] = otherType(Json());
        else
            node = Json::array({ node });
        break;
    case 7: // the record as JSON text, as an outgoing payload carries it
        // Example: `{"enable":true}` becomes the string `"{\"enable\":true}"`.
        envelope["data"] = envelope["data"].dump();
        break;
    // One time in four, the node becomes one random letter repeated `kHugeTextSize` times.
    // Otherwise it becomes 1 to 299 `x` characters, since `bounded(1, 300)` excludes 300.
    case 8: // a huge text, rarely: it is expensive
        if (m_random.bounded(4) == 0)
            node = std::string(kHugeTextSize, char('a' + m_random.bounded(26)));
        else
            node = std::string(size_t(m_random.bounded(1, 300)), 'x');
        break;
    default: // deep nesting, rarely
        // One time in four, the node becomes the raw deep token. Otherwise it is wrapped three
        // levels down as `[[{"level": node}]]`.
        if (m_random.bounded(4) == 0)
            node = deepValue();
        else
            node = Json::array({ Json::array({ Json::object({ { "level", node } }) }) });
        break;
    }
}

void EnvelopeMutator::mutateEnvelope(Json& envelope)
{
    if (!envelope.is_object())
        return;
    const char* key = kEnvelopeKeys[1 + m_random.bounded(4)];
    switch (m_random.bounded(8)) {
    case 0: // an envelope key dropped
        envelope.erase(key);
        break;
    case 1: { // another type, or the type written otherwise
        // The other half passes the current `type` through `variantOfName`, or null when the key
        // is missing.
        const auto& types = WireNames<CoreMessageType>::names;
        envelope["type"] = m_random.bounded(2) ? Json(types[m_random.bounded(int(types.size()))])
                                               : variantOfName(envelope.value("type", Json()));
        break;
    }
    case 2: // a subtype of another type, or unknown, or written otherwise
    case 3:
        envelope["subtype"] = m_random.bounded(2)
            ? Json(allSubtypeNames()[m_random.bounded(int(allSubtypeNames().size()))])
            : variantOfName(envelope.value("subtype", Json()));
        break;
    case 4: { // a wrong sender: this station itself, nobody, another unit, not a text
        // Built once; the draw is uniform over its seven entries.
        static const Json senders[] { "station", "", "unit-2", "UNIT-1", 12, nullptr, Json::object() };
        envelope["sender"] = senders[m_random.bounded(int(std::size(senders)))];
        break;
    }
    case 5: // a wrong time
        // Two times in three a number from `outOfRangeNumber`. Otherwise a value whose JSON type
        // differs from an integer's, which includes the float -2.5.
        envelope["timestamp"] = m_random.bounded(3) ? outOfRangeNumber() : otherType(Json(1));
        break;
    case 6: // a key the envelope does not know
        envelope["extra"] = otherType(Json());
        break;
    default: // a value of another type for an envelope key
        envelope[key] = otherType(envelope.value(key, Json()));
        break;
    }
}

// Draws until the JSON type differs from the input's. At least six of the eight outcomes qualify
// for any input, since only arrays have two outcomes. Example: for 7 the integer draw repeats,
// while -2.5 is accepted because a float is a separate type.
Json EnvelopeMutator::otherType(const Json& value)
{
    for (;;) {
        Json other;
        switch (m_random.bounded(8)) {
        case 0:
            other = "text";
            break;
        case 1:
            other = 7;
            break;
        case 2:
            other = -2.5;
            break;
        case 3:
            other = bool(m_random.bounded(2));
            break;
        case 4:
            other = nullptr;
            break;
        case 5:
            other = Json::object({ { "value", 1 } });
            break;
        case 6:
            other = Json::array({ "a", 1 });
            break;
        default:
            other = Json::array();
            break;
        }
        if (other.type() != value.type())
            return other;
    }
}

// Covers values just past the 32-bit integer bounds and the 64-bit extremes. Raw tokens go beyond
// double and unsigned 64-bit range, and texts spell non-finite numbers.
Json EnvelopeMutator::outOfRangeNumber()
{
    switch (m_random.bounded(16)) {
    case 0:
        return std::int64_t(std::numeric_limits<int>::max()) + 1;
    case 1:
        return std::int64_t(std::numeric_limits<int>::min()) - 1;
    case 2:
        return std::numeric_limits<std::int64_t>::max();
    case 3:
        return std::numeric_limits<std::int64_t>::min();
    case 4:
        return std::numeric_limits<std::uint64_t>::max();
    case 5:
        return -1;
    case 6:
        return 1e308;
    case 7:
        return -1e308;
    case 8:
        return 0.5;
    case 9:
        // A double cannot store `1e999`, so it travels as a raw token.
        return raw("1e999");
    case 10:
        return raw("-1e999");
    case 11:
        // `-0` as a token keeps the integer spelling that a stored double would not.
        return raw("-0");
    case 12:
        // 2^64, one past the largest unsigned 64-bit value.
        return raw("18446744073709551616");
    case 13:
        return "NaN";
    case 14:
        return "Infinity";
    default:
        return "1e999";
    }
}

Json EnvelopeMutator::variantOfName(const Json& value)
{
    // A value that is not a string gets the base name `x`.
    const QString name = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QStringLiteral("x");
    switch (m_random.bounded(6)) {
    case 0:
        return name.toUpper().toStdString();
    case 1:
        return name.toLower().toStdString();
    case 2:
        return "";
    case 3:
        return (QLatin1Char(' ') + name).toStdString();
    case 4:
        // Appends a character outside Latin-1, which the codec writes as two bytes.
        return (name + QStringLiteral("\u0158")).toStdString();
    default: {
        static const char* const unknown[] { "napping", "camera", "extreme", "leaking", "OFFER2", "4g" };
        return unknown[m_random.bounded(int(std::size(unknown)))];
    }
    }
}

Json EnvelopeMutator::deepValue()
{
    // Example with objects: the token reads `{"a":{"a":…1…}}` with `kDeepNesting` levels. Six
    // reserved bytes per level cover five opening bytes and one closing byte.
    const bool objects = m_random.bounded(2);
    QByteArray token;
    token.reserve(kDeepNesting * 6);
    for (int i = 0; i < kDeepNesting; ++i)
        token += objects ? "{\"a\":" : "[";
    token += "1";
    for (int i = 0; i < kDeepNesting; ++i)
        token += objects ? '}' : ']';
    return raw(std::move(token));
}

QByteArray EnvelopeMutator::mutateBytes(QByteArray input)
{
    const int steps = 1 + int(m_random.bounded(4));
    for (int i = 0; i < steps; ++i) {
        const qsizetype size = input.size();
        // `bounded` needs a bound above zero, hence the empty case.
        const qsizetype at = size ? qsizetype(m_random.bounded(quint32(size))) : 0;
        switch (m_random.bounded(7)) {
        case 0: // flip one byte
            if (size)
                input[at] = char(input[at] ^ char(1 << m_random.bounded(8)));
            break;
        case 1: // insert a random byte
            input.insert(at, char(m_random.bounded(256)));
            break;
        case 2: // cut a piece
            // The bound `size - at + 1` is at least 1 and lets the cut run from nothing up to the
            // end.
            input.remove(at, qsizetype(m_random.bounded(quint32(size - at + 1))));
            break;
        case 3: // truncate
            input.truncate(at);
            break;
        case 4: // insert a JSON-ish word
            input.insert(at, dictionary()[m_random.bounded(int(dictionary().size()))]);
            break;
        case 5: // splice with another seed
        {
            const QByteArray other = QByteArray::fromStdString(m_seeds[m_random.bounded(int(m_seeds.size()))].dump());
            // Keeps the input up to `at` and appends another seed's compact JSON text from a
            // random offset. That text is `dump` output, not codec-encoded.
            input = input.left(at) + other.mid(m_random.bounded(quint32(other.size())));
            break;
        }
        default: // random bytes
        {
            // Replaces the whole input with 0 to 63 random bytes, which later steps may edit
            // further.
            QByteArray noise(qsizetype(m_random.bounded(64)), Qt::Uninitialized);
            for (auto& byte : noise)
                byte = char(m_random.bounded(256));
            input = noise;
        }
        }
    }
    return input;
}
