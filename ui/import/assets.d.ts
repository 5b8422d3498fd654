// Addresses of bundled files, as the bundler hands them out.
declare module '*?url' {
  const address: string;
  export default address;
}
