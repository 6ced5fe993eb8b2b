// Base64, as the page carries its binary parts in its one file.

// The bytes that a base64 text holds.
export function bytesFromBase64(text) {
  return Uint8Array.from(atob(text), (character) => character.charCodeAt(0));
}

// The bytes as base64, a slice at a time: String.fromCharCode takes only so many arguments.
export function base64FromBytes(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(text);
}
