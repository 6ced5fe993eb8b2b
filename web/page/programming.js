// Program, in the board part: writes the offered file into the flash memory of the board that the
// user chooses in the browser's list, over WebUSB, one board at a time, showing each stage and
// announcing it, then what came of it. A result belongs to the board and the bitstream that it
// was for: under another board's file it goes, and under another text's file of the same board
// it says that the board still holds what was programmed before.
import { boards, udevCommands } from './carried.js';
import { ft2232h } from './ftdi_mpsse.js';
import { programFlash } from './ice40_flash.js';
import { failureText, needsRules, previousText, programmedText, systemOf } from './programming_advice.js';

const $ = (id) => document.getElementById(id);
// Each stage's words, and where it starts on the progress bar and how much of it it takes.
const stages = { erase: ['Erasing the flash memory…', 0, 0.2], write: ['Writing the bitstream…', 0.2, 0.55],
                 verify: ['Reading it back…', 0.75, 0.2], start: ['Starting the FPGA…', 0.95, 0.05] };
const sameBytes = (one, other) => one.length === other.length && one.every((byte, at) => byte === other[at]);

// The FPGAs of the boards whose bitstreams have this configuration's shape, as "an iCE40" and
// their names in the board table, or null where no board's has it.
function chipNamed(shape) {
  const devices = [...new Set(boards.filter((board) => board.shape === shape).map(({ device }) => device.toUpperCase()))];
  return devices.length === 0 ? null : `an iCE40 ${devices.join(' or ')}`;
}

export function startProgramming() {
  let chosen = null;  // the chosen board's row
  let offered = null; // the file that Program writes: { board, name, design, bitstream }
  let last = null;    // what the last programming came to: { board, name, bitstream, text, kind }
  let device = null;  // the board that a programming stopped at before erasing, for Program anyway
  let busy = false;
  const status = $('program-status');
  const tell = (text, kind, rules = false) => {
    status.textContent = text;
    status.className = kind ?? '';
    $('program-anyway').hidden = kind !== 'asks';
    $('program-rules').hidden = !rules;
  };
  // The last result, where it belongs: under the file it was for, as it was; under another file
  // of the same board, as what the board still holds; else nowhere.
  const showLast = () => {
    if (busy) return;
    if (last === null || last.board !== chosen) tell('', null);
    else if (offered !== null && sameBytes(offered.bitstream, last.bitstream)) tell(last.text, last.kind, last.rules);
    else if (last.kind === 'succeeded') tell(previousText(chosen, last.name, offered?.name ?? null), 'previous');
    else tell('', null);
  };

  async function program(anyChip) {
    if (busy || offered === null) return;
    const file = offered, button = $('board-program');
    busy = true;
    button.disabled = true;
    tell('', null);
    let stage = null;
    try {
      if (!anyChip || device === null) {
        try {
          device = await navigator.usb.requestDevice({ filters: [ft2232h] });
        } catch {
          last = { ...file, text: failureText({ kind: 'none-chosen' }, file.board, ''), kind: 'failed' };
          return;
        }
      }
      $('program-block').hidden = false;
      await programFlash(device, file.bitstream, ({ stage: now, done, total }) => {
        const [label, from, share] = stages[now];
        if (now !== stage) $('program-announce').textContent = label;
        stage = now;
        $('program-label').textContent = label;
        $('program-progress').value = from + share * done / total;
      }, { anyChip });
      last = { ...file, text: programmedText(file.board, file.name, file.bitstream.length, file.design),
               kind: 'succeeded' };
    } catch (failure) {
      if (failure.kind === 'other-chip') {
        failure.heldChip = chipNamed(failure.held) ?? 'an iCE40 of another size';
        failure.boardChip = chipNamed(file.board.shape);
      }
      const system = systemOf(navigator.userAgentData?.platform ?? navigator.platform);
      last = { ...file, kind: failure.kind === 'other-chip' ? 'asks' : 'failed', rules: needsRules(failure, system),
               text: failureText(failure, file.board, system) };
    } finally {
      busy = false;
      $('program-block').hidden = true;
      $('program-announce').textContent = '';
      const focused = [button, $('program-anyway'), document.body].includes(document.activeElement);
      button.disabled = offered === null;
      showLast();
      if (focused) ($('program-anyway').hidden ? button : $('program-anyway')).focus();
    }
  }
  $('board-program').addEventListener('click', () => program(false));
  $('program-anyway').addEventListener('click', () => program(true));
  // The udev rules that Linux needs, with a button each that copies its command.
  for (const [id, command] of [['permission', udevCommands.permission], ['unbind', udevCommands.unbind]]) {
    $('rule-' + id).textContent = command;
    $('copy-' + id).addEventListener('click', async () => {
      try {
        await navigator.clipboard.writeText(command);
        $('rule-copied').textContent = 'Copied: paste it into a terminal.';
      } catch {
        getSelection().selectAllChildren($('rule-' + id));
        $('rule-copied').textContent = 'Selected: press Ctrl+C to copy it.';
      }
    });
  }

  return {
    // The chosen board and the file that Program writes on it, or null while there is none, with
    // why not.
    show(board, file, why = '') {
      chosen = board;
      if (file?.bitstream !== offered?.bitstream) device = null;
      offered = file;
      const programs = board.programmer === 'iceprog' && 'usb' in navigator;
      $('board-program').hidden = !programs;
      $('board-program').disabled = busy || file === null;
      $('program-why').hidden = !programs || file !== null;
      $('program-why').textContent = why;
      showLast();
    },
  };
}
