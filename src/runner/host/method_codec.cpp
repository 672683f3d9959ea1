/*
 * Turns QVariant trees into tagged bytes and back. A Writer appends each value as a type byte with
 * its payload and recurses into lists and maps; a Reader walks the same layout with one cursor. A
 * call is two values in a row, the name and the arguments, while a reply puts one byte before its
 * values to tell success from error. Failure travels up the recursion as a false return, and the
 * public functions turn it into an error text or an empty optional.
 */
#include "host/method_codec.h"

#include <QtEndian>
#include <cstring>

namespace tolvek::host {

namespace {

// These numbers are the message format itself, so both sides must agree on them; a byte outside
// the list, such as 5, makes the Reader refuse the message.
enum Type : quint8 {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kBytes = 8,
    kList = 12,
    kMap = 13,
};

// Nesting bound so that a hostile message cannot exhaust the stack.
constexpr int kMaxDepth = 64;

template <typename T> void putRaw(QByteArray &out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof(T));
}

// Sizes up to 253 take one byte; the marks 254 and 255 announce two or four more. 300 becomes FE
// 2C 01, and 70000 becomes FF 70 11 01 00.
void putSize(QByteArray &out, quint32 size)
{
    if (size < 254) {
        out.append(char(size));
    } else if (size <= 0xffff) {
        out.append(char(254));
        putRaw<quint16>(out, quint16(size));
    } else {
        out.append(char(255));
        putRaw<quint32>(out, size);
    }
}

// Writes values and stops at the first one it cannot encode.
class Writer
{
public:
    QByteArray out;
    QString error;

    bool value(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            out.append(char(kNull));
            return true;
        case QMetaType::Bool:
            out.append(char(v.toBool() ? kTrue : kFalse));
            return true;
        case QMetaType::SChar:
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            integer(v.toLongLong());
            return true;
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong n = v.toULongLong();
            // The format has no unsigned tag, so a larger number would come back negative.
            if (n > qulonglong(INT64_MAX))
                return fail(QStringLiteral("unsigned value %1 exceeds the signed 64-bit range").arg(n));
            integer(qint64(n));
            return true;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            out.append(char(kFloat64));
            // Pads until the eight bytes begin at a multiple of 8 counted from the message's
            // start, envelope byte included. A lone double has its tag at 0, seven zeros, and its
            // bits at 8 to 15; the Reader skips by the same count.
            while (out.size() % 8 != 0)
                out.append('\0');
            const double d = v.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            putRaw<quint64>(out, bits);
            return true;
        }
        case QMetaType::QString:
            return sized(kString, v.toString().toUtf8());
        case QMetaType::QByteArray:
            return sized(kBytes, v.toByteArray());
        case QMetaType::QVariantMap:
            return map(v.toMap());
        case QMetaType::QVariantHash:
            return map(v.toHash());
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = v.toList();
            out.append(char(kList));
            putSize(out, quint32(list.size()));
            for (const QVariant &item : list) {
                if (!value(item))
                    return false;
            }
            return true;
        }
        default:
            return fail(QStringLiteral("values of type %1 cannot be sent")
                            .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "?")));
        }
    }

private:
    bool fail(QString why)
    {
        error = std::move(why);
        return false;
    }

    // The number's size picks the tag, not its C++ type: a qlonglong 5 is written as kInt32 and
    // decoded as int, while 3000000000 takes kInt64.
    void integer(qint64 n)
    {
        if (n >= INT32_MIN && n <= INT32_MAX) {
            out.append(char(kInt32));
            putRaw<qint32>(out, qint32(n));
        } else {
            out.append(char(kInt64));
            putRaw<qint64>(out, n);
        }
    }

    bool sized(Type type, const QByteArray &bytes)
    {
        out.append(char(type));
        putSize(out, quint32(bytes.size()));
        out.append(bytes);
        return true;
    }

    // Keys pass through value() and so carry their own kString tag. A hash is written in its
    // iteration order, so equal hashes may give different bytes.
    template <typename Map> bool map(const Map &entries)
    {
        out.append(char(kMap));
        putSize(out, quint32(entries.size()));
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (!value(it.key()) || !value(it.value()))
                return false;
        }
        return true;
    }
};

// Drops the bytes written before a failure, so that a caller gets either a whole message or an
// error.
MethodCodec::Encoded encoded(Writer &writer)
{
    if (!writer.error.isEmpty())
        return {{}, writer.error};
    return {std::move(writer.out), {}};
}

// Holds only a reference, so the byte array must outlive the Reader. After a false return the
// cursor may stand inside a value, and the decode functions give up rather than read on.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos == m_bytes.size(); }

    bool byte(quint8 &b)
    {
        if (m_pos >= m_bytes.size())
            return false;
        b = quint8(m_bytes[m_pos++]);
        return true;
    }

    template <typename T> bool raw(T &value)
    {
        if (m_bytes.size() - m_pos < qsizetype(sizeof(T)))
            return false;
        T le;
        std::memcpy(&le, m_bytes.constData() + m_pos, sizeof(T));
        value = qFromLittleEndian(le);
        m_pos += sizeof(T);
        return true;
    }

    bool size(quint32 &n)
    {
        quint8 b;
        if (!byte(b))
            return false;
        if (b < 254) {
            n = b;
            return true;
        }
        if (b == 254) {
            quint16 s;
            if (!raw(s))
                return false;
            n = s;
            return true;
        }
        return raw(n);
    }

    bool bytes(quint32 n, QByteArray &out)
    {
        // Checked before the copy, because mid() would silently return fewer bytes than asked.
        if (m_bytes.size() - m_pos < qsizetype(n))
            return false;
        out = m_bytes.mid(m_pos, n);
        m_pos += n;
        return true;
    }

    bool value(QVariant &out, int depth = 0)
    {
        quint8 type;
        // The outermost value has depth 0, so 65 levels pass and the next is refused.
        if (depth > kMaxDepth || !byte(type))
            return false;
        switch (type) {
        case kNull:
            out = QVariant();
            return true;
        case kTrue:
        case kFalse:
            out = QVariant(type == kTrue);
            return true;
        case kInt32: {
            qint32 n;
            if (!raw(n))
                return false;
            out = QVariant(int(n));
            return true;
        }
        case kInt64: {
            qint64 n;
            if (!raw(n))
                return false;
            out = QVariant(qlonglong(n));
            return true;
        }
        case kFloat64: {
            while (m_pos % 8 != 0) {
                quint8 pad;
                if (!byte(pad))
                    return false;
            }
            quint64 bits;
            if (!raw(bits))
                return false;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            out = QVariant(d);
            return true;
        }
        case kString:
        case kBytes: {
            quint32 n;
            QByteArray data;
            if (!size(n) || !bytes(n, data))
                return false;
            out = type == kString ? QVariant(QString::fromUtf8(data)) : QVariant(data);
            return true;
        }
        case kList: {
            quint32 n;
            // Each item takes at least one byte, so a count above the bytes left cannot be true.
            // Checking it first keeps a message of a few bytes from reserving room for billions of
            // items.
            if (!size(n) || n > quint32(m_bytes.size() - m_pos))
                return false;
            QVariantList list;
            list.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                QVariant item;
                if (!value(item, depth + 1))
                    return false;
                list.append(item);
            }
            out = list;
            return true;
        }
        case kMap: {
            quint32 n;
            if (!size(n) || n > quint32(m_bytes.size() - m_pos))
                return false;
            QVariantMap map;
            for (quint32 i = 0; i < n; ++i) {
                QVariant key, item;
                if (!value(key, depth + 1) || !value(item, depth + 1))
                    return false;
                // Keys of other types are accepted through toString(), and for a repeated key the
                // last item wins.
                map.insert(key.toString(), item);
            }
            out = map;
            return true;
        }
        default:
            return false;
        }
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

MethodCodec::Encoded MethodCodec::encodeValue(const QVariant &value)
{
    Writer writer;
    // The return value can be ignored: a failure also leaves its text in the Writer's error, which
    // encoded() looks at.
    writer.value(value);
    return encoded(writer);
}

std::optional<QVariant> MethodCodec::decodeValue(const QByteArray &bytes)
{
    Reader reader(bytes);
    QVariant value;
    if (!reader.value(value) || !reader.atEnd())
        return std::nullopt;
    return value;
}

MethodCodec::Encoded MethodCodec::encodeCall(const QString &method, const QVariant &arguments)
{
    Writer writer;
    if (writer.value(method))
        writer.value(arguments);
    return encoded(writer);
}

std::optional<MethodCodec::Call> MethodCodec::decodeCall(const QByteArray &bytes)
{
    Reader reader(bytes);
    QVariant method, arguments;
    if (!reader.value(method) || method.typeId() != QMetaType::QString || !reader.value(arguments) || !reader.atEnd())
        return std::nullopt;
    return Call{method.toString(), arguments};
}

MethodCodec::Encoded MethodCodec::encodeSuccess(const QVariant &result)
{
    Writer writer;
    // Envelope tag 0 marks a result and 1 an error. It counts towards the padding of doubles, so
    // it must be in place before the values are written.
    writer.out.append(char(0));
    writer.value(result);
    return encoded(writer);
}

MethodCodec::Encoded MethodCodec::encodeError(const QString &code, const QString &message, const QVariant &details)
{
    Writer writer;
    writer.out.append(char(1));
    // A null message is sent as kNull rather than as an empty string, and toString() in
    // decodeReply() makes it a null string again.
    if (writer.value(code) && writer.value(message.isNull() ? QVariant() : QVariant(message)))
        writer.value(details);
    return encoded(writer);
}

QByteArray MethodCodec::encodeDropped()
{
    // Two strings and null details always encode, so the error is not looked at.
    return encodeError(QStringLiteral("no_reply"), QStringLiteral("the handler dropped the call without an answer"))
        .bytes;
}

// An empty envelope, the registry's sign that nobody handled the call, gives nothing just as a
// malformed one does; a caller who needs the difference must test for emptiness first.
std::optional<MethodCodec::Reply> MethodCodec::decodeReply(const QByteArray &bytes)
{
    Reader reader(bytes);
    quint8 tag;
    if (!reader.byte(tag))
        return std::nullopt;
    Reply reply;
    if (tag == 0) {
        if (!reader.value(reply.result) || !reader.atEnd())
            return std::nullopt;
        return reply;
    }
    QVariant code, message;
    if (tag != 1 || !reader.value(code) || !reader.value(message) || !reader.value(reply.errorDetails) ||
        !reader.atEnd())
        return std::nullopt;
    reply.ok = false;
    reply.errorCode = code.toString();
    reply.errorMessage = message.toString();
    return reply;
}

} // namespace tolvek::host
