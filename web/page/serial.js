// What a board sends over its serial port, read with the browser's Web Serial API and shown as
// lines of text. No DOM here: the page gives the port and shows the text.

// The lines of the bytes read, in reads of any size: add(bytes) gives the lines that they end,
// each at a line feed, and arriving() the line still arriving. A carriage return anywhere is
// dropped, and a byte that is not a printable ASCII character is shown as \xNN.
export function serialLines() {
  let arriving = '';
  return {
    add(bytes) {
      const ended = [];
      for (const byte of bytes) {
        if (byte === 0x0a) {
          ended.push(arriving);
          arriving = '';
        } else if (byte !== 0x0d) {
          arriving += byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte)
                                                  : '\\x' + byte.toString(16).padStart(2, '0');
        }
      }
      return ended;
    },
    arriving: () => arriving,
  };
}

// The port's settings for text_uart: 115200 baud, 8N1, no flow control.
const boardSerial = { baudRate: 115200, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none' };
// The errors of a read that a port goes on after, with a new stream.
const garbled = ['BreakError', 'FramingError', 'ParityError', 'BufferOverrunError'];

// Reads a Web Serial port until stop() is called or the port is lost, giving each read's bytes
// to onBytes. A read that fails on a garbled byte (a framing, parity or overrun error, or a
// break) goes on with the next, as the port allows. done resolves with how it ended: 'stopped',
// 'lost' (unplugged, or closed by the system) or 'ended' (the port ended its stream), and
// rejects where the port does not open or fails otherwise.
export function readSerial(port, onBytes) {
  let reader = null;
  let stopping = false;
  const done = (async () => {
    await port.open(boardSerial);
    try {
      while (port.readable !== null && !stopping) {
        reader = port.readable.getReader();
        try {
          for (;;) {
            const { value, done: ended } = await reader.read();
            if (ended) return stopping ? 'stopped' : 'ended';
            onBytes(value);
          }
        } catch (error) {
          if (error?.name === 'NetworkError') return 'lost';
          if (!garbled.includes(error?.name)) throw error;
        } finally {
          reader.releaseLock();
        }
      }
      return stopping ? 'stopped' : 'lost';
    } finally {
      await port.close().catch(() => {});
    }
  })();
  return {
    done,
    stop() {
      stopping = true;
      if (reader !== null) reader.cancel().catch(() => {});
    },
  };
}
