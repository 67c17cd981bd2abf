// Reliable UDP: numbered, checksummed datagrams that a socket in reliable mode sends and keeps
// until the peer acknowledges them, and the receiving side's duplicate filter and gathered
// acknowledgements.
//
// Datagram (little-endian): CRC-32 of bytes 4 to the end (Crc32_Bytes), the type (low byte: 0
// plain, 1 data, 2 acknowledgements), the sequence number (types 1 and 2), then the payload or
// the acknowledged numbers.
//
// Anyone can send a datagram, so what a sender can make the runner keep is bounded: at most
// kRelyMaxPeers peers, a peer not heard from for kRelyPeerIdleSeconds is forgotten, at most
// kRelyMaxResendEntries datagrams wait for acknowledgement, each is sent again at most
// kRelyMaxResends times, and an acknowledgement cancels only what was sent to its sender.
//
// Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kRelyHeaderSize = 12;
constexpr int32_t kRelyRingSize = 255;
constexpr int32_t kRelyMaxPeers = 64;
constexpr int32_t kRelyMaxResendEntries = 1024;
constexpr int32_t kRelyMaxResends = 10;
constexpr double kRelyPeerIdleSeconds = 30.0;
constexpr float kRelyAckInterval = 1.0f;
constexpr float kRelyResendInterval = 3.0f;

enum RelyType : uint8_t { RELY_PLAIN = 0, RELY_DATA = 1, RELY_ACKS = 2 };

// Sends the first `size` bytes of the buffer as a reliable datagram: the payload bytes sent, or
// a negative failure (-4 when no more than the header went out).
int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, int32_t bufferIndex, int32_t size);
// Checks a received datagram: where its payload begins, or -1 when it is not for the game.
int32_t Rely_ProcessIncoming(int32_t socketId, const uint8_t* datagram, int32_t length, const char* address, int32_t port);
// True when the number is new from that sender (and now recorded).
bool Rely_RecordReceived(int32_t socketId, const char* address, int32_t port, uint32_t sequence);
// Once a frame: gathered acknowledgements, idle peers, one resend at most.
void Rely_Tick();

// What is kept now, for tests and the debug overlay.
int32_t Rely_PeerCount();
int32_t Rely_ResendCount();
// Everything forgotten; the sequence counter back to 1.
void Rely_Reset();
