/*
 * Adds numbering, checksums, acknowledgements and resends to UDP datagrams. Rely_Send builds a
 * datagram, sends it and keeps a copy in the resend list; Rely_ProcessIncoming checks what
 * arrives, records its number with the sender's peer and lets acknowledgements remove kept copies.
 * Rely_Tick, which must run regularly, sends the gathered numbers and repeats what stays
 * unanswered. Peers, kept copies and the sequence counter sit in one state shared by all sockets,
 * so entries are matched by socket id as well as by address and port.
 */
#include "net/Net_Reliable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Crc32.h"
#include "data/Buffer_Table.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"

namespace {

// What is remembered of one sender. The ring serves two ends: the numbers from start up to write
// still await acknowledgement, and the whole array, older numbers included, is searched for
// duplicates.
struct RelyPeer {
    std::string address;
    int32_t port = 0;
    int32_t socketId = -1;
    // Starts as zeros, so a number 0 would count as already received; the counter begins at 1.
    std::array<uint32_t, kRelyRingSize> received{};
    uint8_t start = 0;
    uint8_t write = 0;
    int64_t lastFlush = 0;
    int64_t lastHeard = 0;

    // Equal indices mean an empty queue. After a wrap, start 250 and write 3 give 3 + 255 - 250 =
    // 8 pending numbers.
    int32_t Pending() const { return write >= start ? write - start : write + kRelyRingSize - start; }
};

struct RelyResendEntry {
    uint32_t sequence = 0;
    std::vector<uint8_t> datagram;
    std::string address;  // dotted, so that an acknowledgement's sender can be matched
    int32_t port = 0;
    int32_t socketId = -1;
    int64_t sendTime = 0;
    int32_t resends = 0;
};

struct RelyState {
    uint32_t nextSequence = 1;
    std::list<RelyPeer> peers;
    std::list<RelyResendEntry> resend;
};

RelyState& State() {
    static RelyState state;
    return state;
}

double SecondsSince(int64_t micros) { return double(Network_Now() - micros) / 1000000.0; }

// A datagram of the type and number with the body behind the header, its checksum filled in.
std::vector<uint8_t> Build(uint8_t type, uint32_t sequence, const uint8_t* body, size_t length) {
    std::vector<uint8_t> datagram(kRelyHeaderSize + length);
    Net_WriteWord(datagram.data() + 4, type);
    Net_WriteWord(datagram.data() + 8, sequence);
    if (length > 0) std::memcpy(datagram.data() + kRelyHeaderSize, body, length);
    // Comes last because the checksum covers the type, number and body written above.
    Net_WriteWord(datagram.data(), Crc32_Bytes(datagram.data() + 4, datagram.size() - 4));
    return datagram;
}

int32_t SendRaw(int32_t socketId, const std::string& address, int32_t port, const std::vector<uint8_t>& datagram) {
    qxSocket* socket = Network_EntrySocket(socketId);
    if (!socket) return -1;
    return socket->WriteDatagram(address.c_str(), port, datagram.data(), int32_t(datagram.size()), false);
}

void KeepForResend(int32_t socketId, const char* host, int32_t port, std::vector<uint8_t> datagram, uint32_t sequence) {
    RelyState& s = State();
    // The oldest datagram gives way when the list is full.
    if (int32_t(s.resend.size()) >= kRelyMaxResendEntries) s.resend.pop_front();
    // An acknowledgement is matched by its sender's address as text, so a host name has to be
    // resolved first; if that fails, the host is kept as given.
    const std::string dotted = Socket_ResolveToText(host);
    s.resend.push_back(RelyResendEntry{sequence, std::move(datagram), dotted.empty() ? std::string(host ? host : "") : dotted,
                                       port, socketId, Network_Now(), 0});
}

// Drops the first entry with the number that went to that sender; true when there was one.
bool Acknowledge(uint32_t sequence, const char* address, int32_t port, int32_t socketId) {
    auto& list = State().resend;
    const auto it = std::find_if(list.begin(), list.end(), [&](const RelyResendEntry& e) {
        return e.sequence == sequence && e.port == port && e.socketId == socketId && e.address == address;
    });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

RelyPeer* FindPeer(const char* address, int32_t port, int32_t socketId) {
    for (RelyPeer& peer : State().peers)
        if (peer.port == port && peer.socketId == socketId && peer.address == address) return &peer;
    return nullptr;
}

void FlushAcks(RelyPeer& peer) {
    if (peer.Pending() <= 0) return;
    std::vector<uint8_t> list;
    // The ring has 255 places, so a uint8_t would not wrap by itself at the right point: after 254
    // the remainder gives 0.
    for (uint8_t i = peer.start; i != peer.write; i = uint8_t((i + 1) % kRelyRingSize)) {
        uint8_t word[4];
        Net_WriteWord(word, peer.received[i]);
        list.insert(list.end(), word, word + 4);
    }
    const uint32_t sequence = State().nextSequence++;
    std::vector<uint8_t> datagram = Build(RELY_ACKS, sequence, list.data(), list.size());
    SendRaw(peer.socketId, peer.address, peer.port, datagram);
    // Acknowledgements are numbered and kept like data, so a lost one is sent again; the receiver
    // records its number and acknowledges it in turn.
    KeepForResend(peer.socketId, peer.address.c_str(), peer.port, std::move(datagram), sequence);
    // Only the queue is emptied; the numbers stay in the ring to catch duplicates until newer ones
    // overwrite them.
    peer.start = peer.write;
    peer.lastFlush = Network_Now();
}

// The peer of a sender, made when there is room for one.
RelyPeer* PeerFor(int32_t socketId, const char* address, int32_t port) {
    if (RelyPeer* peer = FindPeer(address, port, socketId)) {
        peer->lastHeard = Network_Now();
        return peer;
    }
    RelyState& s = State();
    if (int32_t(s.peers.size()) >= kRelyMaxPeers) {
        dbg_printf("RELY: too many peers, discarding packet from %s:%d\n", address, port);
        return nullptr;
    }
    RelyPeer& peer = s.peers.emplace_back();
    peer.address = address;
    peer.port = port;
    peer.socketId = socketId;
    peer.lastFlush = Network_Now();
    peer.lastHeard = peer.lastFlush;
    return &peer;
}

void TickPeers() {
    auto& peers = State().peers;
    for (auto it = peers.begin(); it != peers.end();) {
        // A peer about to be forgotten still gets its last acknowledgements sent. Its duplicate
        // filter goes with it.
        const bool idle = SecondsSince(it->lastHeard) > kRelyPeerIdleSeconds;
        if (idle || float(SecondsSince(it->lastFlush)) > kRelyAckInterval) FlushAcks(*it);
        it = idle ? peers.erase(it) : std::next(it);
    }
}

// At most one datagram is sent again per frame; one sent too often is given up.
void TickResends() {
    auto& list = State().resend;
    // New and repeated datagrams both join at the back, so the front has waited longest and the
    // loop can stop at the first one not yet due.
    while (!list.empty() && float(SecondsSince(list.front().sendTime)) > kRelyResendInterval) {
        RelyResendEntry entry = std::move(list.front());
        list.pop_front();
        // Ten repeats more than 3 seconds apart mean a datagram is dropped after 33 seconds at the
        // earliest. Dropping does not use up the frame's one resend.
        if (entry.resends >= kRelyMaxResends) continue;
        SendRaw(entry.socketId, entry.address, entry.port, entry.datagram);
        entry.sendTime = Network_Now();
        ++entry.resends;
        list.push_back(std::move(entry));
        return;
    }
}

}  // namespace

int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, int32_t bufferIndex, int32_t size) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return -1;
    size = std::clamp(size, 0, buffer->m_size);
    const uint32_t sequence = State().nextSequence++;
    std::vector<uint8_t> datagram = Build(RELY_DATA, sequence, buffer->GetData(), size_t(size));
    const int32_t sent = SendRaw(socketId, host ? host : "", port, datagram);
    // Kept before the result is checked, so a datagram whose first send failed is still tried
    // again by TickResends.
    KeepForResend(socketId, host, port, std::move(datagram), sequence);
    if (sent < 0) return sent;
    // For example, 112 bytes sent answer 100; an empty payload sends just the 12 header bytes and
    // answers -4.
    return sent <= kRelyHeaderSize ? -4 : sent - kRelyHeaderSize;
}

bool Rely_RecordReceived(int32_t socketId, const char* address, int32_t port, uint32_t sequence) {
    RelyPeer* peer = PeerFor(socketId, address, port);
    if (!peer) return false;
    // A duplicate is not queued for acknowledgement again, since the datagram that carries the
    // first acknowledgement is itself repeated. It does refresh lastHeard, through PeerFor.
    if (std::find(peer->received.begin(), peer->received.end(), sequence) != peer->received.end()) {
        dbg_printf("Already received packet %d from %s:%d\n", int(sequence), address, port);
        return false;
    }
    peer->received[peer->write] = sequence;
    peer->write = uint8_t((peer->write + 1) % kRelyRingSize);
    // The ring holds 254 pending numbers at most: they go before the next would overrun it.
    if (peer->Pending() >= kRelyRingSize - 1) FlushAcks(*peer);
    return true;
}

int32_t Rely_ProcessIncoming(int32_t socketId, const uint8_t* datagram, int32_t length, const char* address, int32_t port) {
    if (length < 8) return -1;
    if (Crc32_Bytes(datagram + 4, size_t(length) - 4) != Net_ReadWord(datagram)) {
        dbg_printf("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return -1;
    }
    const uint8_t type = datagram[4];
    // Plain datagrams carry no number, so their payload starts at 8 and no peer is made for them.
    if (type == RELY_PLAIN) return 8;
    if (type != RELY_DATA && type != RELY_ACKS) {
        dbg_printf("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
        return -1;
    }
    if (length < kRelyHeaderSize) return -1;
    // Both numbered types are recorded before their content is used, so a repeated datagram goes
    // no further.
    if (!Rely_RecordReceived(socketId, address, port, Net_ReadWord(datagram + 8))) return -1;
    if (type == RELY_DATA) return kRelyHeaderSize;
    // Leftover bytes short of a whole number are ignored: a length of 22 yields the numbers at 12
    // and 16.
    for (int32_t at = kRelyHeaderSize; at + 4 <= length; at += 4)
        Acknowledge(Net_ReadWord(datagram + at), address, port, socketId);
    return -1;
}

void Rely_Tick() {
    TickPeers();
    TickResends();
}

int32_t Rely_PeerCount() { return int32_t(State().peers.size()); }
int32_t Rely_ResendCount() { return int32_t(State().resend.size()); }

void Rely_Reset() { State() = RelyState{}; }
