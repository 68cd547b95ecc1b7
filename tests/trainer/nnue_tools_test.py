#!/usr/bin/python3
"""The training tools of tools/nnue, end to end on small runs.

  nnue_tools_test.py data DATAGEN OPENINGS.epd   records: repeatable, well formed
  nnue_tools_test.py trainer TRAIN.py RECORDS.bin   network file: format, repeatable, read back

Exits 77 (skipped) when numpy or torch is missing.
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    import torch  # noqa: F401  (train.py needs it)
except ImportError:
    sys.exit(77)

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print('FAIL:', message)


def import_train(path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    import train
    return train


def test_data(datagen, openings):
    train = import_train(os.path.join(os.path.dirname(__file__), '../../tools/nnue/train.py'))
    with tempfile.TemporaryDirectory() as folder:
        files = []
        for threads in (1, 3):
            path = os.path.join(folder, f'{threads}.bin')
            subprocess.run([datagen, '--openings', openings, '--output', path, '--games', '6', '--nodes', '400',
                            '--seed', '9', '--threads', str(threads)], check=True, capture_output=True)
            with open(path, 'rb') as stream:
                files.append(stream.read())
        check(len(files[0]) > 0 and len(files[0]) % 32 == 0, f'record file of {len(files[0])} bytes')
        check(files[0] == files[1], 'one thread and three threads wrote different files')
        records = np.frombuffer(files[0], train.RECORD)
    check(np.all(np.diff(records['game'].astype(np.int64)) >= 0), 'games out of order')
    check(np.all(records['game'] < 6), 'a game number beyond the run')
    for game in np.unique(records['game']):
        check(len(np.unique(records['result'][records['game'] == game])) == 1, f'game {game}: two results')
    check(np.all(records['result'] <= 2) and np.all(records['side_to_move'] <= 1), 'result or side out of range')
    check(np.all(np.abs(records['score'].astype(np.int64)) < 29744), 'a mate score recorded')
    for record in records:
        board = train.board_fen(record).split()[0]
        ranks = board.split('/')
        check(board.count('K') == 1 and board.count('k') == 1, f'kings: {board}')
        check(not any(c in 'Pp' for c in ranks[0] + ranks[7]), f'a pawn on the last rank: {board}')
        again = train.fen_record(train.board_fen(record))
        check(again['occupied'][0] == record['occupied'] and np.array_equal(again['pieces'][0], record['pieces']),
              f'record and FEN disagree: {board}')


def mirrored(fen):
    """The colour-flipped position: ranks reversed, colours swapped, the other side to move."""
    fields = fen.split()
    board = '/'.join(reversed(fields[0].split('/'))).swapcase()
    return f"{board} {'w' if fields[1] == 'b' else 'b'} - - 0 1"


def test_trainer(train_py, records):
    train = import_train(train_py)
    with tempfile.TemporaryDirectory() as folder:
        outputs = []
        for run in range(2):
            net = os.path.join(folder, f'{run}.vnn')
            readback = os.path.join(folder, f'{run}.txt')
            done = subprocess.run([sys.executable, train_py, records, '--out', net, '--readback', readback,
                                   '--hidden', '32', '--epochs', '3', '--batch', '128', '--lr', '3e-3',
                                   '--threads', str(run + 1), '--seed', '4', '--held-out', '4'],
                                  check=True, capture_output=True, text=True)
            with open(net, 'rb') as stream:
                outputs.append(stream.read())
        check(outputs[0] == outputs[1], 'one seed on one and on two threads wrote different networks')
        data = outputs[0]
        check(len(data) == 40 + 2 * 768 * 32 + 2 * 32 + 2 * 2 * 32 + 4 + 8, f'network of {len(data)} bytes')
        check(data[:8] == b'VELMNET1', 'magic')
        check(list(np.frombuffer(data[8:40], '<u4')) == [1, 768, 32, 1, 1, 255, 64, 400], 'header fields')
        check(int.from_bytes(data[-8:], 'little') == train.fnv1a64(data[:-8]), 'checksum')
        network = train.read_network(net)
        check(np.abs(network['weights']).max() <= 505 and np.abs(network['out_weights']).max() <= 127,
              'weights beyond the clipping bounds')

        held = [float(line.split('held-out ')[1].split()[0]) for line in done.stdout.splitlines()
                if line.startswith('epoch ')]
        check(len(held) == 4 and held[-1] < held[0], f'held-out losses {held}')

        # Another scale changes the header and every value read back.
        scaled = os.path.join(folder, 'scaled.vnn')
        subprocess.run([sys.executable, train_py, records, '--out', scaled, '--readback', readback + '.scaled',
                        '--hidden', '16', '--epochs', '1', '--scale', '300', '--threads', '1'],
                       check=True, capture_output=True)
        check(train.read_network(scaled)['scale'] == 300, 'scale 300 not written')
        for net_file, readback_file in ((net, readback), (scaled, readback + '.scaled')):
            lines = [line.strip().split(';') for line in open(readback_file)]
            check(len(lines) >= 40, f'{len(lines)} read-back lines')
            for fen, value in lines:
                exact = train.integer_eval_cp(train.read_network(net_file), train.fen_record(fen))
                # The float model reads back at the file's rounded weights:
                # only the integer divisions' truncation is left.
                check(abs(exact - float(value)) <= 1.5, f'{net_file}: {fen}: integer {exact}, float {value}')
        model_fens = [line.split(';')[0] for line in open(readback)]
    # The float model sees a position and its mirror alike.
    model = train.Network(32)
    torch.manual_seed(3)
    for parameter in model.parameters():
        torch.nn.init.uniform_(parameter, -0.5, 0.5)
    fens = model_fens[:20]
    plain = train.float_eval_cp(model, np.concatenate([train.fen_record(f) for f in fens]))
    flipped = train.float_eval_cp(model, np.concatenate([train.fen_record(mirrored(f)) for f in fens]))
    check(np.allclose(plain, flipped, atol=1e-2), f'mirror values differ: {plain - flipped}')
    check(np.std(plain) > 1, 'the test model gives every position one value')


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ('data', 'trainer'):
        sys.exit(__doc__)
    if sys.argv[1] == 'data':
        test_data(sys.argv[2], sys.argv[3])
    else:
        test_trainer(sys.argv[2], sys.argv[3])
    sys.exit(1 if FAILURES else 0)


if __name__ == '__main__':
    main()
