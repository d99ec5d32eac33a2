/*
 * Enciphers the stored passwords with DES under a key derived from a pass phrase, and reverses it.
 * The constructor derives the key from the built-in phrase, and GenerateKey replaces it. Text goes
 * as UTF-8 through EncryptBytes, which pads it into 8-byte blocks, and then to Base64. DecryptText
 * checks the characters, decodes them and passes the blocks to DecryptBytes. Every encrypt or
 * decrypt call sets up the DES context from key_ afresh, so a key change applies from the next
 * call.
 */
#include "TPasswordCipher.h"

#include <nettle/base64.h>
#include <nettle/des.h>
#include <nettle/sha2.h>

#include "SecurityTexts.h"

namespace {

// Eight lower-case letters; the stored cipher texts need only be readable by this program.
constexpr char kBuiltInPassPhrase[] = "vorkelan";

}  // namespace

void TPasswordCipher::GenerateKey(const QByteArray& passPhrase) {
    sha256_ctx sha;
    sha256_init(&sha);
    sha256_update(&sha, static_cast<size_t>(passPhrase.size()),
                  reinterpret_cast<const uint8_t*>(passPhrase.constData()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&sha, sizeof digest, digest);
    // key_ holds 8 bytes, so only the first 8 of the 32 digest bytes are used.
    for (size_t i = 0; i < key_.size(); ++i) key_[i] = digest[i];
    des_fix_parity(key_.size(), key_.data(), key_.data());
}

TPasswordCipher::TPasswordCipher() { GenerateBuiltInKey(); }

void TPasswordCipher::GenerateBuiltInKey() { GenerateKey(QByteArray(kBuiltInPassPhrase)); }

QByteArray TPasswordCipher::EncryptBytes(const QByteArray& plain) const {
    // Every input gains a final block. 13 bytes give one whole block plus a last block holding 5
    // bytes and the count 5, 16 bytes in all. 8 bytes give a whole block plus a block of zeros,
    // and an empty text gives a single block.
    const qsizetype whole = plain.size() / 8 * 8;
    const int rest = static_cast<int>(plain.size() - whole);
    QByteArray blocks = plain.left(whole);
    QByteArray last(8, '\0');
    for (int i = 0; i < rest; ++i) last[i] = plain[whole + i];
    last[7] = static_cast<char>(rest);
    blocks += last;
    des_ctx ctx;
    des_set_key(&ctx, key_.data());
    auto* data = reinterpret_cast<uint8_t*>(blocks.data());
    des_encrypt(&ctx, static_cast<size_t>(blocks.size()), data, data);
    return blocks;
}

QByteArray TPasswordCipher::DecryptBytes(const QByteArray& blocksIn) const {
    // The last block always exists and carries the length of the rest.
    if (blocksIn.isEmpty() || blocksIn.size() % 8 != 0)
        throw ECipherError(SecurityTexts::kInvalidFileFormat);
    QByteArray blocks = blocksIn;
    des_ctx ctx;
    des_set_key(&ctx, key_.data());
    auto* data = reinterpret_cast<uint8_t*>(blocks.data());
    des_decrypt(&ctx, static_cast<size_t>(blocks.size()), data, data);
    // The count is read only after decryption. With another key it is an arbitrary byte, and only
    // values above 7 are caught.
    const int rest = static_cast<uint8_t>(blocks.back());
    if (rest > 7) throw ECipherError(SecurityTexts::kInvalidFileFormat);
    // 16 bytes with a count of 5 return 13: the whole blocks plus the first 5 bytes of the last
    // block.
    return blocks.left(blocks.size() - 8 + rest);
}

QString TPasswordCipher::EncryptText(const QString& text) const {
    QByteArray blocks = EncryptBytes(text.toUtf8());
    QByteArray out(BASE64_ENCODE_RAW_LENGTH(blocks.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), static_cast<size_t>(blocks.size()),
                      reinterpret_cast<const uint8_t*>(blocks.constData()));
    return QString::fromLatin1(out);
}

QString TPasswordCipher::DecryptText(const QString& cipherText) const {
    // Only the alphabet and the padding may appear; anything else (spaces and line breaks
    // included) is refused before decoding.
    QByteArray in;
    in.reserve(cipherText.size());
    for (QChar c : cipherText) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || u == '+' || u == '/' || u == '=';
        if (!ok) throw ECipherError(SecurityTexts::kInvalidBase64);
        in += static_cast<char>(u);
    }
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    QByteArray blocks(BASE64_DECODE_LENGTH(in.size()) + 1, '\0');
    // The length goes in as the buffer's capacity and comes back as the number of bytes decoded.
    size_t length = static_cast<size_t>(blocks.size());
    if (!base64_decode_update(&ctx, &length, reinterpret_cast<uint8_t*>(blocks.data()),
                              static_cast<size_t>(in.size()), in.constData()))
        throw ECipherError(SecurityTexts::kInvalidBase64);
    // Fails when the text ends partway through a four-character group.
    if (!base64_decode_final(&ctx)) throw ECipherError(SecurityTexts::kInvalidFileFormat);
    // Keeps only the decoded bytes; DecryptBytes then refuses a count that is not a multiple of 8.
    blocks.resize(static_cast<qsizetype>(length));
    return QString::fromUtf8(DecryptBytes(blocks));
}
