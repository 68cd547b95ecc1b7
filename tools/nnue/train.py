#!/usr/bin/python3
"""train.py: fits Velmora's network to the records of nnue-datagen and
writes it as a .vnn file (doc/nnue.md gives the format and the runs).

The model is the engine's: 768 piece-square inputs per side's view, one
shared first layer of H units, SCReLU, one output over both sides'
units, side to move first. Training is repeatable: the same data, seed,
settings and thread count give the same file.

  train.py DATA.bin [DATA.bin ...] --out NET.vnn [--hidden 256] [--epochs 10]
           [--lambda 0.75] [--seed 1] [--threads 2] [--readback FILE [--readback-exact FILE]]
"""
import argparse
import math
import struct
import sys
import time

import numpy as np
import torch

RECORD = np.dtype([('occupied', '<u8'), ('pieces', 'u1', 16), ('score', '<i2'),
                   ('result', 'u1'), ('side_to_move', 'u1'), ('game', '<u4')])
assert RECORD.itemsize == 32

INPUTS = 768
QA = 255
QB = 64
SCALE = 400
CLIP = 1.98
MAGIC = b'VELMNET1'
VERSION = 1
SCRELU = 1

SQUARE_BITS = np.uint64(1) << np.arange(64, dtype=np.uint64)


def load(paths):
    """Every record of the files, whole records only (a run still
    writing may have left half of one at the end)."""
    parts = []
    for path in paths:
        raw = np.fromfile(path, dtype=np.uint8)
        whole = raw[:len(raw) - len(raw) % RECORD.itemsize]
        parts.append(whole.view(RECORD))
    return np.concatenate(parts) if parts else np.zeros(0, RECORD)


def perspective_features(batch):
    """Feature indices of each record from White's and from Black's view,
    flat, with the record of each index and the offset of each record."""
    occupied = batch['occupied'][:, None] & SQUARE_BITS[None, :]
    rows, squares = np.nonzero(occupied)
    counts = np.bincount(rows, minlength=len(batch))
    offsets = np.zeros(len(batch), dtype=np.int64)
    np.cumsum(counts[:-1], out=offsets[1:])
    # The men of a record come in rising square order, two to a byte.
    rank = np.arange(len(rows)) - offsets[rows]
    nibble = (batch['pieces'][rows, rank // 2] >> (4 * (rank % 2)).astype(np.uint8)) & 15
    colour = (nibble >> 3).astype(np.int64)
    kind = (nibble & 7).astype(np.int64)
    white = (colour * 6 + kind) * 64 + squares
    black = ((1 - colour) * 6 + kind) * 64 + (squares ^ 56)
    return white, black, rows, offsets


def features(batch):
    """The side to move's indices of every record, then the other
    side's, as the flat list and 2N offsets EmbeddingBag takes."""
    white, black, rows, offsets = perspective_features(batch)
    black_moves = batch['side_to_move'][rows] == 1
    us = np.where(black_moves, black, white)
    them = np.where(black_moves, white, black)
    indices = np.concatenate([us, them])
    return torch.from_numpy(indices), torch.from_numpy(np.concatenate([offsets, offsets + len(us)]))


def targets(batch, lam):
    """The blend of the search's value and the game's result, from the
    side to move's view."""
    black = batch['side_to_move'] == 1
    score = batch['score'].astype(np.float32)
    score[black] = -score[black]
    result = batch['result'].astype(np.float32) / 2
    result[black] = 1 - result[black]
    wdl = 1 / (1 + np.exp(-score / SCALE))
    return torch.from_numpy(lam * wdl + (1 - lam) * result)


def rounded(tensor, scale):
    """The tensor at the file's steps of 1/scale, with the gradient of the
    unrounded one."""
    return tensor + (torch.round(tensor * scale) / scale - tensor).detach()


class Network(torch.nn.Module):
    def __init__(self, hidden):
        super().__init__()
        self.hidden = hidden
        self.feature = torch.nn.EmbeddingBag(INPUTS, hidden, mode='sum')
        self.feature_bias = torch.nn.Parameter(torch.empty(hidden))
        self.output = torch.nn.Linear(2 * hidden, 1)
        # About thirty men stand on a board: their sum starts near the
        # middle of the clipped range, where SCReLU has a gradient.
        torch.nn.init.normal_(self.feature.weight, 0.0, 0.05)
        torch.nn.init.uniform_(self.feature_bias, 0.0, 0.5)
        torch.nn.init.uniform_(self.output.weight, -1 / math.sqrt(hidden), 1 / math.sqrt(hidden))
        torch.nn.init.zeros_(self.output.bias)
        self.quantised = False
        # Centipawns a unit of output in the file; training always reads the
        # output at SCALE.
        self.scale = SCALE

    def forward(self, indices, offsets):
        """Output of N records from the 2N bags of features(). With
        `quantised` set, every weight is first rounded to the file's steps
        (the gradient passes the rounding as if it were not there), so the
        model computes what the written file computes."""
        feature_weight, feature_bias = self.feature.weight, self.feature_bias
        weight, bias = self.output.weight[0], self.output.bias
        if self.quantised:
            feature_weight, feature_bias = rounded(feature_weight, QA), rounded(feature_bias, QA)
            weight, bias = rounded(weight, QB), rounded(bias, QA * QB)
        summed = torch.nn.functional.embedding_bag(indices, feature_weight, offsets, mode='sum')
        active = (summed + feature_bias).clamp(0, 1)
        active = active * active
        count = active.shape[0] // 2
        return active[:count] @ weight[:self.hidden] + active[count:] @ weight[self.hidden:] + bias

    def clip(self):
        with torch.no_grad():
            self.feature.weight.clamp_(-CLIP, CLIP)
            self.feature_bias.clamp_(-CLIP, CLIP)
            self.output.weight.clamp_(-CLIP, CLIP)


def evaluate(model, data, batch_size, lam):
    """Mean squared error of sigmoid(output) against the targets."""
    model.eval()
    total = 0.0
    with torch.no_grad():
        for start in range(0, len(data), batch_size):
            batch = data[start:start + batch_size]
            target = targets(batch, lam)
            out = model(*features(batch))
            total += torch.sum((torch.sigmoid(out) - target) ** 2).item()
    model.train()
    return total / max(len(data), 1)


def fitted_scale(model, held_out, batch_size, limit=1000):
    """The file's scale that puts the network's centipawns on the search's:
    400 times the ratio of the median size of the search's values to that
    of the network's at 400, over held-out positions the search puts
    within `limit` cp. The target's blend with game results stretches the
    network's values where results are more decisive than the values say."""
    records = held_out[np.abs(held_out['score'].astype(np.int64)) <= limit][:200000]
    if len(records) == 0:
        return SCALE
    saved, model.scale = model.scale, SCALE
    values = np.concatenate([float_eval_cp(model, records[i:i + batch_size])
                             for i in range(0, len(records), batch_size)])
    model.scale = saved
    fitted = SCALE * np.median(np.abs(records['score'])) / max(np.median(np.abs(values)), 1e-9)
    # Far from 400 the network has learnt too little to be fitted.
    return int(round(min(max(fitted, 100), 800)))


def fnv1a64(data):
    value = 0xcbf29ce484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def quantised_tables(model):
    """The integer tables of the file, in file order."""
    with torch.no_grad():
        weights = torch.round(model.feature.weight * QA).to(torch.int16).numpy()
        bias = torch.round(model.feature_bias * QA).to(torch.int16).numpy()
        out_weights = torch.round(model.output.weight * QB).to(torch.int16).numpy().reshape(1, -1)
        out_bias = torch.round(model.output.bias * QA * QB).to(torch.int32).numpy()
    return weights, bias, out_weights, out_bias


def network_bytes(model):
    hidden = model.hidden
    weights, bias, out_weights, out_bias = quantised_tables(model)
    body = bytearray(MAGIC)
    body += struct.pack('<IIIIIIIi', VERSION, INPUTS, hidden, 1, SCRELU, QA, QB, model.scale)
    body += weights.astype('<i2').tobytes()
    body += bias.astype('<i2').tobytes()
    body += out_weights.astype('<i2').tobytes()
    body += out_bias.astype('<i4').tobytes()
    body += struct.pack('<Q', fnv1a64(body))
    expected = 40 + 2 * INPUTS * hidden + 2 * hidden + 2 * 2 * hidden + 4 + 8
    assert len(body) == expected, (len(body), expected)
    return bytes(body)


def read_network(path):
    """The header fields and integer tables of a .vnn file; raises
    ValueError on a file that is not one."""
    with open(path, 'rb') as stream:
        data = stream.read()
    if len(data) < 48 or data[:8] != MAGIC:
        raise ValueError('not a Velmora network')
    fields = struct.unpack_from('<IIIIIIIi', data, 8)
    version, inputs, hidden, buckets, activation, qa, qb, scale = fields
    size = 40 + 2 * inputs * hidden + 2 * hidden + 2 * buckets * 2 * hidden + 4 * buckets + 8
    if len(data) != size:
        raise ValueError(f'size {len(data)}, expected {size}')
    if struct.unpack_from('<Q', data, size - 8)[0] != fnv1a64(data[:size - 8]):
        raise ValueError('checksum mismatch')
    at = 40
    weights = np.frombuffer(data, '<i2', inputs * hidden, at).reshape(inputs, hidden).astype(np.int64)
    at += 2 * inputs * hidden
    bias = np.frombuffer(data, '<i2', hidden, at).astype(np.int64)
    at += 2 * hidden
    out_weights = np.frombuffer(data, '<i2', buckets * 2 * hidden, at).reshape(buckets, 2 * hidden).astype(np.int64)
    at += 2 * buckets * 2 * hidden
    out_bias = np.frombuffer(data, '<i4', buckets, at).astype(np.int64)
    return dict(version=version, inputs=inputs, hidden=hidden, buckets=buckets, activation=activation,
                qa=qa, qb=qb, scale=scale, weights=weights, bias=bias, out_weights=out_weights, out_bias=out_bias)


def integer_eval_cp(net, record):
    """The engine's integer arithmetic on one record: centipawns from the
    side to move's view."""
    white, black, _, _ = perspective_features(record)
    accumulators = [net['bias'] + net['weights'][white].sum(axis=0),
                    net['bias'] + net['weights'][black].sum(axis=0)]
    side = int(record['side_to_move'][0])
    us, them = accumulators[side], accumulators[1 - side]
    hidden, qa = net['hidden'], net['qa']
    w = net['out_weights'][0]
    def trunc_div(a, b):
        return -(-a // b) if (a < 0) != (b < 0) else a // b
    us_v, them_v = np.clip(us, 0, qa), np.clip(them, 0, qa)
    if net['activation'] == SCRELU:
        total = int(np.sum(us_v * us_v * w[:hidden]) + np.sum(them_v * them_v * w[hidden:]))
        out = trunc_div(total, qa) + int(net['out_bias'][0])
    else:
        out = int(np.sum(us_v * w[:hidden]) + np.sum(them_v * w[hidden:])) + int(net['out_bias'][0])
    return trunc_div(out * net['scale'], qa * net['qb'])


def board_fen(record):
    """The FEN of a record: no castling rights, no en passant square."""
    cells = [''] * 64
    squares = [s for s in range(64) if (int(record['occupied']) >> s) & 1]
    for rank, square in enumerate(squares):
        nibble = (int(record['pieces'][rank // 2]) >> (4 * (rank % 2))) & 15
        letter = 'pnbrqk'[nibble & 7]
        cells[square] = letter if nibble >= 8 else letter.upper()
    rows = []
    for row in range(7, -1, -1):
        text, empty = '', 0
        for file in range(8):
            cell = cells[row * 8 + file]
            if not cell:
                empty += 1
                continue
            if empty:
                text += str(empty)
            text, empty = text + cell, 0
        rows.append(text + (str(empty) if empty else ''))
    return '/'.join(rows) + (' b' if record['side_to_move'] else ' w') + ' - - 0 1'


def fen_record(fen):
    """The record of a FEN's board and side to move."""
    fields = fen.split()
    cells = {}
    for row, text in enumerate(fields[0].split('/')):
        file = 0
        for char in text:
            if char.isdigit():
                file += int(char)
                continue
            nibble = 'pnbrqk'.index(char.lower()) + (8 if char.islower() else 0)
            cells[(7 - row) * 8 + file] = nibble
            file += 1
    record = np.zeros(1, RECORD)
    for rank, square in enumerate(sorted(cells)):
        record['occupied'] |= np.uint64(1) << np.uint64(square)
        record['pieces'][0, rank // 2] |= cells[square] << (4 * (rank % 2))
    record['side_to_move'] = 1 if fields[1] == 'b' else 0
    return record


def float_eval_cp(model, records):
    """The float model's value in centipawns, side to move's view."""
    model.eval()
    with torch.no_grad():
        out = model(*features(records)) * model.scale
    model.train()
    return out.numpy().astype(np.float64)


READBACK_FIXED = [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
    'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3',
    'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
    '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
    '8/8/8/4k3/8/8/8/R3K3 w - - 0 1',
    '8/8/8/2k5/8/8/1r6/3QK3 b - - 0 1',
    '8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 40',
]


def write_readback(model, path, held_out, exact_path=None, network_path=None, count=50):
    """FEN;eval lines: a few fixed positions and an even spread of
    held-out ones, for the engine's read-back test; with exact_path, the
    same positions with the integer value of the written network."""
    fens = list(READBACK_FIXED)
    if len(held_out):
        picks = np.linspace(0, len(held_out) - 1, num=count - len(fens)).astype(np.int64)
        fens += [board_fen(held_out[i]) for i in np.unique(picks)]
    records = np.concatenate([fen_record(fen) for fen in fens])
    values = float_eval_cp(model, records)
    with open(path, 'w') as stream:
        for fen, value in zip(fens, values):
            stream.write(f'{fen};{value:.3f}\n')
    if exact_path:
        network = read_network(network_path)
        with open(exact_path, 'w') as stream:
            for fen, record in zip(fens, records):
                stream.write(f'{fen};{integer_eval_cp(network, record[None])}\n')


def main():
    parser = argparse.ArgumentParser(description='Trains a Velmora network on nnue-datagen records.')
    parser.add_argument('data', nargs='+', help='record files of nnue-datagen')
    parser.add_argument('--out', required=True, help='the .vnn file to write')
    parser.add_argument('--hidden', type=int, default=256, help='first-layer units per side (multiple of 16)')
    parser.add_argument('--epochs', type=int, default=10)
    parser.add_argument('--batch', type=int, default=4096)
    parser.add_argument('--lr', type=float, default=1e-3, help="Adam's learning rate in the first epoch")
    parser.add_argument('--lr-decay', type=float, default=0.7, help='the learning rate is multiplied by this each epoch')
    parser.add_argument('--lambda', dest='lam', type=float, default=0.75,
                        help="the search value's weight in the target; the game result has the rest")
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--threads', type=int, default=2)
    parser.add_argument('--held-out', type=int, default=20,
                        help='every game whose number is 0 modulo this is held out')
    parser.add_argument('--limit', type=int, default=0, help='use only the first N records')
    parser.add_argument('--quantised-epochs', type=int, default=0,
                        help='the last N epochs train the network at the rounded weights the file holds')
    parser.add_argument('--scale', default=str(SCALE),
                        help="the file's centipawns per unit of output; 'fit' matches the search's values (fitted_scale)")
    parser.add_argument('--minutes', type=float, default=0,
                        help='begin no epoch the last one says cannot end within M minutes of the start, and '
                             'round the last epochs that can; it prints the --epochs and --quantised-epochs '
                             'that make the same network')
    parser.add_argument('--readback', help='writes FEN;eval_cp lines of the float model here')
    parser.add_argument('--readback-exact', help="writes the same FENs with the written network's integer eval_cp")
    args = parser.parse_args()
    if args.hidden % 16 or not 16 <= args.hidden <= 1024:
        sys.exit('train.py: --hidden must be a multiple of 16 from 16 to 1024')

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    torch.use_deterministic_algorithms(True)
    rng = np.random.default_rng(args.seed)

    data = load(args.data)
    if args.limit:
        data = data[:args.limit]
    held = data['game'] % args.held_out == 0
    train, held_out = data[~held], data[held]
    if len(train) == 0:
        sys.exit('train.py: no training records')
    print(f'train.py: {len(data)} records, {len(train)} training, {len(held_out)} held out '
          f'(games = 0 mod {args.held_out}), hidden {args.hidden}, lambda {args.lam}, seed {args.seed}',
          flush=True)

    model = Network(args.hidden)
    optimiser = torch.optim.Adam(model.parameters(), lr=args.lr)
    print(f'epoch 0: held-out {evaluate(model, held_out, args.batch, args.lam):.6f}', flush=True)
    started = time.time()
    last_epoch = 0.0
    rounded_epochs = 0
    for epoch in range(1, args.epochs + 1):
        began = time.time()
        # With a clock, the last epoch is the last that the pace so far
        # lets end in time, and the rounded epochs are the ones before it.
        last = args.epochs
        if args.minutes and last_epoch > 0:
            last = min(last, epoch - 1 + int((started + 60 * args.minutes - began) / last_epoch))
        if epoch > last:
            print(f'train.py: stopped after epoch {epoch - 1} of {args.epochs} (--minutes {args.minutes}): '
                  f'the network of --epochs {epoch - 1} --quantised-epochs {rounded_epochs}', flush=True)
            break
        model.quantised = model.quantised or epoch > last - args.quantised_epochs
        rounded_epochs += model.quantised
        order = rng.permutation(len(train))
        total = 0.0
        for start in range(0, len(order), args.batch):
            batch = train[np.sort(order[start:start + args.batch])]
            target = targets(batch, args.lam)
            out = model(*features(batch))
            loss = torch.mean((torch.sigmoid(out) - target) ** 2)
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            model.clip()
            total += loss.item() * len(batch)
        held_loss = evaluate(model, held_out, args.batch, args.lam)
        print(f'epoch {epoch}: training {total / len(train):.6f} held-out {held_loss:.6f} '
              f'lr {optimiser.param_groups[0]["lr"]:.2e} {time.time() - began:.0f} s'
              f'{" rounded" if model.quantised else ""}', flush=True)
        for group in optimiser.param_groups:
            group['lr'] *= args.lr_decay
        last_epoch = time.time() - began

    model.quantised = True
    print(f'train.py: held-out loss at the rounded weights {evaluate(model, held_out, args.batch, args.lam):.6f}',
          flush=True)
    model.scale = fitted_scale(model, held_out, args.batch) if args.scale == 'fit' else int(args.scale)
    print(f'train.py: scale {model.scale} centipawns a unit of output', flush=True)
    with open(args.out, 'wb') as stream:
        stream.write(network_bytes(model))
    print(f'train.py: wrote {args.out}', flush=True)
    if args.readback:
        write_readback(model, args.readback, held_out, args.readback_exact, args.out)
        print(f'train.py: wrote {args.readback}', flush=True)


if __name__ == '__main__':
    main()
