#include "TinyWhisperModel.h"

#include "Backends/OnDevice/WhisperModelStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFloat16>
#include <QtEndian>

#include <random>

namespace {
// Real multilingual vocabulary and context sizes; everything else as small as whisper.cpp accepts.
constexpr qint32 vocabulary = 51865;
constexpr qint32 audioContext = 1500;
constexpr qint32 textContext = 448;
constexpr qint32 state = 64;
constexpr qint32 heads = 2;
constexpr qint32 layers = 1;
constexpr qint32 mels = 80;
constexpr qint32 fftBins = 201;
constexpr qint32 ftypeF16 = 1;
constexpr qint32 typeF32 = 0;
constexpr qint32 typeF16 = 1;

class Writer {
public:
    explicit Writer(quint32 seed)
        : m_random(seed)
    {
    }

    void int32(qint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_data.append(bytes, 4);
    }
    void float32(float value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_data.append(bytes, 4);
    }
    void raw(const QByteArray& bytes) { m_data.append(bytes); }

    enum class Fill { random, ones, zeros };

    // One tensor record: dimensions (fastest first), name, then the values.
    void tensor(const QString& name, std::initializer_list<qint32> shape, bool half, Fill fill = Fill::random)
    {
        const QByteArray encodedName = name.toLatin1();
        int32(qint32(shape.size()));
        int32(qint32(encodedName.size()));
        int32(half ? typeF16 : typeF32);
        qint64 count = 1;
        for (const qint32 dimension : shape) {
            int32(dimension);
            count *= dimension;
        }
        raw(encodedName);
        std::uniform_real_distribution<float> spread(-0.08f, 0.08f);
        for (qint64 i = 0; i < count; ++i) {
            const float value = fill == Fill::ones ? 1.0f : fill == Fill::zeros ? 0.0f : spread(m_random);
            if (half) {
                const qfloat16 h(value);
                m_data.append(reinterpret_cast<const char*>(&h), 2);
            } else {
                float32(value);
            }
        }
    }

    void layerNorm(const QString& prefix)
    {
        tensor(prefix + QStringLiteral(".weight"), {state}, false, Fill::ones);
        tensor(prefix + QStringLiteral(".bias"), {state}, false, Fill::zeros);
    }

    void attention(const QString& prefix)
    {
        tensor(prefix + QStringLiteral(".query.weight"), {state, state}, true);
        tensor(prefix + QStringLiteral(".query.bias"), {state}, false);
        tensor(prefix + QStringLiteral(".key.weight"), {state, state}, true);
        tensor(prefix + QStringLiteral(".value.weight"), {state, state}, true);
        tensor(prefix + QStringLiteral(".value.bias"), {state}, false);
        tensor(prefix + QStringLiteral(".out.weight"), {state, state}, true);
        tensor(prefix + QStringLiteral(".out.bias"), {state}, false);
    }

    void block(const QString& prefix, bool cross)
    {
        layerNorm(prefix + QStringLiteral(".attn_ln"));
        attention(prefix + QStringLiteral(".attn"));
        if (cross) {
            layerNorm(prefix + QStringLiteral(".cross_attn_ln"));
            attention(prefix + QStringLiteral(".cross_attn"));
        }
        layerNorm(prefix + QStringLiteral(".mlp_ln"));
        tensor(prefix + QStringLiteral(".mlp.0.weight"), {state, 4 * state}, true);
        tensor(prefix + QStringLiteral(".mlp.0.bias"), {4 * state}, false);
        tensor(prefix + QStringLiteral(".mlp.2.weight"), {4 * state, state}, true);
        tensor(prefix + QStringLiteral(".mlp.2.bias"), {state}, false);
    }

    QByteArray take() { return std::move(m_data); }

private:
    QByteArray m_data;
    std::mt19937 m_random;
};
} // namespace

namespace TinyWhisperModel {

QByteArray bytes(quint32 seed)
{
    Writer w(seed);
    w.raw(QByteArrayLiteral("lmgg"));
    for (const qint32 value : {vocabulary, audioContext, state, heads, layers, textContext, state, heads,
                               layers, mels, ftypeF16}) {
        w.int32(value);
    }
    w.int32(mels);
    w.int32(fftBins);
    for (qint32 i = 0; i < mels * fftBins; ++i) {
        w.float32(i % fftBins == (i / fftBins) * 2 ? 1.0f : 0.0f);
    }
    // Text tokens only; whisper.cpp adds the special and timestamp tokens up to the vocabulary size itself.
    w.int32(textTokenCount);
    for (int i = 0; i < textTokenCount; ++i) {
        const QByteArray word = " w" + QByteArray::number(i);
        w.int32(qint32(word.size()));
        w.raw(word);
    }

    w.tensor(QStringLiteral("encoder.positional_embedding"), {state, audioContext}, false);
    w.tensor(QStringLiteral("encoder.conv1.weight"), {3, mels, state}, true);
    w.tensor(QStringLiteral("encoder.conv1.bias"), {1, state}, false);
    w.tensor(QStringLiteral("encoder.conv2.weight"), {3, state, state}, true);
    w.tensor(QStringLiteral("encoder.conv2.bias"), {1, state}, false);
    w.layerNorm(QStringLiteral("encoder.ln_post"));
    for (int i = 0; i < layers; ++i) {
        w.block(QStringLiteral("encoder.blocks.%1").arg(i), false);
    }
    w.tensor(QStringLiteral("decoder.positional_embedding"), {state, textContext}, false);
    w.tensor(QStringLiteral("decoder.token_embedding.weight"), {state, vocabulary}, true);
    w.layerNorm(QStringLiteral("decoder.ln"));
    for (int i = 0; i < layers; ++i) {
        w.block(QStringLiteral("decoder.blocks.%1").arg(i), true);
    }
    return w.take();
}

WhisperModelFile install(const QString& downloadBase, const QString& modelID, quint32 seed)
{
    const QByteArray data = bytes(seed);
    WhisperModelFile file;
    file.modelID = modelID;
    file.repository = QStringLiteral("lumo-tests/tiny");
    file.fileName = QStringLiteral("ggml-tiny-random.bin");
    file.revision = QStringLiteral("0000000000000000000000000000000000000000");
    file.byteSize = data.size();
    file.sha256 = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    QDir().mkpath(WhisperModelStore::modelFolder(downloadBase, modelID));
    QFile out(WhisperModelStore::modelFilePath(downloadBase, file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size()) {
        qFatal("cannot write the tiny model under %s", qPrintable(downloadBase));
    }
    out.close();
    WhisperModelStore::writeManifest(downloadBase, file);
    return file;
}

bool installStandIn(const QString& model)
{
    const std::optional<WhisperModelFile> file = WhisperModelCatalog::file(model);
    if (!file) {
        return false;
    }
    const QString base = WhisperModelStore::downloadBasePath();
    if (!QDir().mkpath(WhisperModelStore::modelFolder(base, file->modelID))) {
        return false;
    }
    QFile bytes(WhisperModelStore::modelFilePath(base, *file));
    const qint32 announcedVocabulary = 1;
    if (!bytes.open(QIODevice::WriteOnly) || bytes.write(QByteArrayLiteral("lmgg")) != 4 ||
        bytes.write(reinterpret_cast<const char*>(&announcedVocabulary), sizeof announcedVocabulary) !=
            sizeof announcedVocabulary ||
        !bytes.resize(file->byteSize)) {
        return false;
    }
    bytes.close();
    WhisperModelStore::writeManifest(base, *file);
    return true;
}

} // namespace TinyWhisperModel
