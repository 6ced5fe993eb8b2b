// The names of the files that the page offers: a listing is named for its source, and each
// file made from a listing for the listing.

// notes.txt gives notes.hex; a name with no extension keeps it whole.
export function listingName(sourceName) {
  const dot = sourceName.lastIndexOf('.');
  return (dot > 0 ? sourceName.slice(0, dot) : sourceName) + '.hex';
}

// The name of a file made from a listing: notes.hex and '.mif' give notes.mif, and '-icestick.bin'
// notes-icestick.bin.
export function madeFromListing(listingName, ending) {
  return listingName.replace(/\.hex$/, '') + ending;
}
