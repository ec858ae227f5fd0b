#!/usr/bin/env python3
"""Writes the hand-made seed inputs of tests/fuzz/corpus/ (the input formats
are described at the top of each fuzz target). Run it again after changing a
format; libFuzzer's own finds are never kept here."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(*values):
    return bytes(v & 0xFF for v in values)


def u16(value):
    return struct.pack("<H", value & 0xFFFF)


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def text(value):
    data = value.encode("latin-1") if isinstance(value, str) else value
    return u8(len(data)) + data


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- Console replies ----------------------------------------------------------

PROPER = u8(0)


def proper(*extra):
    return PROPER + b"".join(extra)


def word(value):
    return proper(u32(value))


def pieces(data, cuts):
    """The proper reply (reading `data`) cut into pieces: (length, delay, edge blanks)."""
    return u8(5) + data + u8(len(cuts) - 1) + b"".join(u8(*cut) for cut in cuts)


def entry(code, type_):
    return code * 256 + type_


# A 4-slot rack: PX01 (AI), PX05 (DO&DI), SX113 (AO), SX132 (counters).
RACK4 = [(17, 130, 8), (42, 132, 32), (24, 3, 4), (82, 6, 2)]


def block0_words(rack, devicenet, block1_size, block2_size, stored_empty=()):
    s = len(rack)
    words_count = (23 * s + 24 + (4 if devicenet else 0)) // 4
    image = [0] * words_count
    image[0] = 436 << 16 | 4 * words_count
    image[1] = block1_size << 16 | block2_size
    image[2] = (1 if devicenet else 0) << 8 | 3
    image[3] = 2024 << 16 | 5 << 8 | 17
    image[4] = 13 << 24 | 45 << 16 | 30 << 8 | s
    m = 5 + (s + 1) // 2
    c = m + (s + 3) // 4
    t = c + s
    for slot, (code, type_, channels) in enumerate(rack):
        e = entry(255, 0) if slot in stored_empty else entry(code, type_)
        image[5 + slot // 2] |= e << (16 if slot % 2 == 0 else 0)
        image[m + slot // 4] |= channels << (8 * (3 - slot % 4))
    image[t] = 2 << 24 | 16 << 16 | 3 << 8 | 8
    if devicenet:
        image[t + 1] = 8 << 24
    return image


def editor_run(words, extra_after=1):
    """el, then one answer per word, then the long after the image, then '.'"""
    out = b""
    for w in words + [0] * extra_after:
        out += word(w)
    return out + PROPER


def connect_to_eeprom(devicenet, slots_data, serial_names, rack_code="51"):
    out = proper() * 4  # /q, exit, ., exit
    node = "AF" if not devicenet else "ED"  # node 5 (CANopen), 0x21 -> 21 (DeviceNet)
    out += proper(node.encode()) + proper(b"FC") + proper(rack_code.encode())
    for data in slots_data:
        out += proper(data.encode())
    out += proper() * 2 + proper(text(""))  # use com0, /slot 0, the waking $00M
    for name in serial_names:
        out += proper() + proper(text(name))
    out += proper() * 3  # /q, use eeprom, block 0
    out += editor_run([1 << 8 | 2, 2007 << 16 | 11 << 8 | 5])
    return out


def console_seeds():
    target = "fuzz_console_replies"
    rack_reads = ["03", "2E", "FF", "FF"]
    names = ["SX113", "SX132"]

    # CANopen, the stored image matches: blocks 1 and 2 are read.
    seed = u8(0x00, 0xFF, 75) + connect_to_eeprom(False, rack_reads, names)
    seed += proper() + editor_run(block0_words(RACK4, False, 28, 12))
    seed += proper() + editor_run([0x00010000 | 100, 0x00010000, 0, 0, 0xFF00FF00, 0xFF000000, 0])
    seed += proper() + editor_run([0x04012C00, 500, 0x02020000])
    seed += proper()  # exit
    write(target, "canopen_kept", seed)

    # DeviceNet: the assembly section of block 2 holds one user-defined output assembly.
    section = [1 << 24, 0, 1 << 24 | 0 << 16, 0, 1, 2 << 16 | 255, 0x10100, 0x10101] + [0] * 6
    seed = u8(0x01, 0xFF, 75) + connect_to_eeprom(True, rack_reads, names)
    seed += proper() + editor_run(block0_words(RACK4, True, 28, 4 * len(section)))
    seed += proper() + editor_run([0x00010000, 0x01040103, 0, 0, 0x01040165, 0, 0x002B0100])
    seed += proper() + editor_run(section)
    seed += proper()
    write(target, "devicenet_assemblies", seed)

    # The stored image has slot 3 empty: the person is asked and answers No.
    seed = u8(0x00, 0x00, 75) + connect_to_eeprom(False, rack_reads, names)
    seed += proper() + editor_run(block0_words(RACK4, False, 28, 12, stored_empty=(3,)))
    seed += proper()
    write(target, "new_module_declined", seed)

    # An erased EEPROM on an 8-slot rack, every reply echoed, some cut into pieces.
    cut = [(3, 0, 2), (4, 2, 1), (0, 1, 3)]
    seed = u8(0x02, 0xFF, 75) + pieces(b"", cut) * 4
    seed += pieces(b"AF", [(7, 1, 0), (0, 0, 0)]) + proper(b"FC") + proper(b"50")
    seed += proper(b"2C") + proper(b"FF") + proper(b"05") + proper(b"03")
    seed += proper(b"40") + proper(b"61") + proper(b"80") + proper(b"A0")
    seed += proper() * 2 + proper(text(""))
    for name in ["SX105 ", "SX1", "", "SX132"]:
        seed += proper() + pieces(text(name), [(5, 0, 1), (0, 3, 2)])
    seed += proper() * 3 + editor_run([1 << 8 | 2, 2007 << 16 | 11 << 8 | 5])
    seed += proper() + editor_run([0xFFFFFFFF] * 52) + proper()
    write(target, "erased_echoed_pieces", seed)

    # Replies of a console that says something else: no "data=", no "!", silence.
    seed = u8(0x00, 0xFF, 10) + proper() * 4 + u8(4) + text("dat=12\r\nTRLCAN> ")
    write(target, "no_data_marker", seed)
    seed = u8(0x00, 0xFF, 10) + proper() * 4 + proper(b"AF") + proper(b"FC") + proper(b"51")
    # The waking query goes unanswered; then slot 0 names itself without "!".
    seed += proper(b"FF") * 4 + proper() * 2 + u8(6) + proper() * 2 + u8(4) + text("00SX105{12\r\n[COM0:]")
    write(target, "serial_name_without_bang", seed)
    seed = u8(0x00, 0xFF, 10) + proper() * 4 + proper(b"00")
    write(target, "node_id_error", seed)

    # The exchanges alone.
    def exchange(read_value, command, expected, chunks):
        out = u8(1 if read_value else 0) + text(command) + text(expected) + u8(len(chunks))
        for delay, piece in chunks:
            out += u8(delay) + text(piece)
        return out

    seed = u8(0x80, 0, 75)
    seed += exchange(True, "el 40", "Long(40)=", [(0, "Long(40)=   436\r\n-->")])
    seed += exchange(True, "0", "Long(44)=", [(0, "Long(4"), (3, "4)=-1"), (1, "\r\n-->")])
    seed += exchange(True, "1", "Long(48)=", [(0, "Long(52)=7\r\n-->")])
    seed += exchange(True, "2", "Long(52)=", [(0, "Long(52)=1.5e3\r\n-->")])
    seed += exchange(False, "exit", "TRLCAN", [(0, "exit\r\n"), (2, " TRLCAN> ")])
    seed += exchange(False, "inp 0x3a0", "TRLCAN", [(0, "data=EF\r\nTRL"), (1, "CAN> ")])
    seed += exchange(False, "$00M", "[COM0:]", [(0, "!00SX105{4C\r\n[COM0:]")])
    seed += exchange(False, "exit", "", [(0, "TRLCAN> ")])
    write(target, "exchanges", seed)


# --- EEPROM images -------------------------------------------------------------


def eeprom_seeds():
    target = "fuzz_eeprom_images"
    # Module choices: catalogue rows of the fuzz target (parallel below 0x70,
    # serial from 0x70 on, row = byte mod table size).
    px01, px02, px05, px23 = 0, 1, 4, 22
    sx105, sx113, sx132, sx112 = 0x70 + (3 - 0x70 % 31) % 31, 0x70 + (11 - 0x70 % 31) % 31, \
        0x70 + (30 - 0x70 % 31) % 31, 0x70 + (10 - 0x70 % 31) % 31

    def image(options, new_bits, stored_app, valid, flags, modules, block0, block1, block2, copy=None,
              outcome=3):
        out = u8(options, new_bits, stored_app, valid, flags, outcome)
        out += b"".join(m if isinstance(m, bytes) else u8(m) for m in modules)
        out += u32(1 << 8 | 2) + u32(2007 << 16 | 11 << 8 | 5)
        out += block0
        out += u8(len(block1)) + b"".join(u32(w) for w in block1)
        out += u16(len(block2)) + b"".join(u32(w) for w in block2)
        if copy is not None:
            out += u16(len(copy)) + b"".join(u32(w) for w in copy)
        return out + text("Fieldset rack") + text("Commissioning")

    patched_none = u8(0)
    # CANopen, 4 slots, block 0 built from the rack: analog output errors and heartbeat.
    write(target, "canopen_built", image(
        0b1000 | (2 << 1), 0, 0, 1, 0, [px01, px05, sx113, sx132], patched_none,
        [0x0001_0064, 0x0002_8000, 0x0001_7FFF, 0x0000_0000, 0xFF00_00FF, 0x0100_0000, 0],
        [0x0401_F400, 1000, 0x0202_0000]))
    # CANopen, 8 slots, PX02 with a negative code and a patched module entry.
    patches = u8(2) + u8(5) + u32(entry(24, 131) << 16 | entry(42, 132)) + u8(1) + u32(64 << 16 | 12)
    write(target, "canopen_patched", image(
        0b1000 | (3 << 1), 0x80, 0, 1, 0, [px02, px05, px01, px23, sx112, sx113, sx132, u8(0xE0) + text("2E")],
        patches,
        [0x0000_FFFF, 0x0001_8001, 0x0000_0FFF, 0x0002_0000, 0, 0, 0, 0, 0xFF01_FF02, 0, 0],
        [0x0001_0005, 0, 0], outcome=2))
    # DeviceNet, 4 slots: two output and two input assemblies stored, connection choices.
    section = [3 << 24, 0, 2 << 24 | 2 << 16, 0]
    for i in range(2):
        section += [1 + i, 2 << 16 | 255, 0x10100 + i, 0x20200, 0x20200 + 13, 0, 0, 0, 0, 0]
    for i in range(2):
        section += [3 + i, 3 << 16 | 255, 0x30100, 0x40000, 0x40000 + 13, 0x50300, 0, 0, 0, 0]
    write(target, "devicenet_assemblies", image(
        1 | 0b1000 | (2 << 1), 0, 1, 1, 3, [px01, px05, sx113, sx132], patched_none,
        [0x0002_0000, 0x0104_0103, 0x0204_0104, 0x0304_0103, 0x0104_0101, 0x0004_0100, 0x002B_0100],
        section))
    # DeviceNet through the editor, kept although the counts are beyond anything
    # written and the copy is cut short.
    damaged = [3 << 24, 0, 0xFF << 24 | 0xFF << 16] + [0x0009_0909] * 20
    write(target, "devicenet_damaged_counts", image(
        1 | 0b11000 | (3 << 1) | 128, 0x0F, 1, 1, 3, [px05, sx105, px23, sx132, px02, u8(0xE1) + text("SX113 "), 0x7F, px01],
        patched_none, [0xFFFF_FFFF] * 7, damaged, copy=damaged[:5], outcome=2))
    # An erased EEPROM: every word all ones.
    write(target, "erased", image(
        0 | (2 << 1), 0, 0, 0, 0, [px01, px02, sx105, sx132], u8(29) + u32(0xFFFFFFFF) * 29,
        [0xFFFFFFFF] * 8, [0xFFFFFFFF] * 3))
    # The header not decoded: valid 1 and new slots as given, a raw block 0.
    write(target, "undecoded_new_slots", image(
        1 | 0b100000 | (1 << 1), 0x03, 1, 1, 1, [sx113, px05], u8(3) + u32(436 << 16 | 72) + u32(0) + u32(0),
        [0x0001_0002], [1 << 24, 0, 1 << 24, 0, 9, 8 << 16, 0x10000, 0x10001, 0, 0, 0, 0, 0, 0]))


# --- Emulator input -----------------------------------------------------------


def emulator_seeds():
    target = "fuzz_emulator_input"

    def config(flags, node, baud, pace, latency, silent, hangup, garble, slow, slow_ms, gap, seed, rack):
        out = u8(0, flags, node, baud, pace, latency, silent, hangup, garble, slow, slow_ms, gap, seed)
        out += u8(1, 2) + u16(2007) + u8(11, 5)
        out += b"".join(r if isinstance(r, bytes) else u8(r) for r in rack)
        return out

    def lines(*texts, clock=1, take=1):
        out = b""
        for t in texts:
            out += u8(clock) + text(t) + u8(take)
        return out

    connect_lines = ["/q\r", "exit\r", ".\r", "exit\r", "inp 0x3a0\r", "inp 0x3c0\r", "inp 0x1c0\r",
                     "inp 0x0100\r", "inp 0x180\r", "use com0\r", "/slot  1\r", "$00M\r", "/q\r",
                     "use eeprom\r", "block 0\r", "el 40\r", "28573812\r", "-1\r", ".\r", "block  2\r",
                     "el 252\r", "5\r", "exit\r"]
    rack = [5, 0x80 + 4, 2, 0x80 + 12, 23, 0x80 + 31, 3, 0]
    write(target, "connect_lines", config(0, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, rack) + lines(*connect_lines))
    write(target, "paced_chunks_garbled", config(0b0110, 21, 0, 4, 1, 0, 0, 6, 3, 5, 2, 7, rack)
          + lines(*connect_lines[:12], clock=3, take=0))
    write(target, "typing", config(0b1001, 1, 3, 3, 2, 9, 0, 0, 0, 0, 0, 1, [u8(0xF0) + text("id"), u8(0xF1) + text("SX999"), 0, 0])
          + lines("us\be com0\n", "$\t00M\r\n", "/slot 1\r", "$00M\r", "x" * 250 + "\r", "\x7f\x08\r",
                  clock=0x85)
          + lines("el 1\r", "use eeprom\rel 8\r4294967295\r2147483648\r-2147483649\r\r.\r", clock=200))

    def options(*args):
        return u8(1) + b"".join(a.encode() + b"\0" for a in args) + b"\0"

    write(target, "options_devicenet", options("--slots", "4", "--rack", "PX05,SX105,-,id:2C",
                                               "--app=devicenet", "--node", "12", "--chunks", "--seed", "7")
          + lines("use com0\r", "/slot 1\r", "$00M\r", "exit\r", "inp 0x3a0\r"))
    write(target, "options_faults", options("--hangup-after", "4", "--slow-after", "2", "150",
                                            "--pace", "9600", "--latency=3", "--firmware", "1.02:2007-13-40",
                                            "--eeprom", "ignored.bin", "--rack", "name:X{1,SX132")
          + lines("inp 0x1c0\r", "inp 0x140\r", "inp 0x0180\r", "use eeprom\r", "block 1\r"))
    write(target, "options_refused", options("--slots", "8", "--rack", "PX01,PX02,PX03,PX04,PX05,PX06,PX07,"
                                             "PX08,PX09", "--node", "100"))


# --- Rack files and EEPROM backups (the file's bytes as they are) ------------------


def rack_seeds():
    target = "fuzz_rack_file"
    write(target, "canopen", b"""{
  "application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
  "slots": ["PX05", "SX101", "None", "None"],
  "ranges": {"1": [2, 2, 2, 2]},
  "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000, "guardTime": 0, "lifeTimeFactor": 0,
              "syncWindowLength": 0, "timeStamp": false, "description": "F\\u00f6rderband", "createdBy": "me"}
}
""")
    write(target, "devicenet_assemblies", b"""{"application": "DeviceNet", "slotCount": 4, "nodeId": 7,
 "baudCode": 0, "slots": ["PX05", "PX01", "None", "None"],
 "devicenet": {"produced": [1, 0, 2], "consumed": 1, "defaultConnection": 2, "description": "d",
   "createdBy": "\\ud83d\\ude00", "outputs": [[{"slot": 0, "unit": 1}, {"slot": 0, "unit": 0}]],
   "inputs": [[{"slot": 1, "unit": 3}], [{"slot": 0, "unit": 0}, {"slot": 1, "unit": 0}]]}}
""")
    write(target, "duplicate_in_ranges", b'{"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3, '
          b'"slots": ["PX05", "SX101"], "ranges": {"1": [1], "1": [2]}}')
    write(target, "lone_surrogate_and_bad_utf8", b'{"application": "CANopen", "slotCount": 1, "nodeId": 1e1, '
          b'"baudCode": 0, "slots": ["\\u001b[2J"], "canopen": {"description": "x\\ud800", "createdBy": "\xc3("}}')
    write(target, "nested", b'[{"a": [[], {}, "\\"", -0.5e-3, true, null]}]')


def backup_seeds():
    target = "fuzz_backup_file"
    write(target, "backup", b"""{
    "application": "DeviceNet", "baudCode": 2,
    "blocks": [
        {"address": 0, "block": 0, "words": [0, 2654435761, 1013904226, 4294967295]},
        {"address": 0, "block": 1, "words": [0, 1, 2147483648]},
        {"address": 248, "block": 2, "words": [7, 7, 7, 7]}
    ],
    "created": "2026-12-12T10:00:00", "firmware": "1.02---2007/11/05", "format": "fieldset-eeprom-backup",
    "nodeId": 12, "slotCount": 4, "slots": ["PX05", "SX105", "", "PX01"], "version": 1
}
""")
    write(target, "no_rack", b'{"format": "fieldset-eeprom-backup", "version": 1, "created": "2000-01-01T00:00:00Z", '
          b'"application": "CANopen", "nodeId": 0, "baudCode": 0, "firmware": "", "slotCount": 0, "slots": [], '
          b'"blocks": [{"block": 7, "address": 252, "words": [1]}]}')
    write(target, "overlap", b'{"format": "fieldset-eeprom-backup", "version": 1, "version": 2, "created": "x", '
          b'"blocks": [{"block": 2, "address": 0, "words": [1, 2]}, {"block": 2, "address": 4, "words": [3]}]}')


if __name__ == "__main__":
    console_seeds()
    eeprom_seeds()
    emulator_seeds()
    rack_seeds()
    backup_seeds()
